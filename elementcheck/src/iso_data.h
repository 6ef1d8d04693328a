// The generated ISO tables and their names (see tools/gen_iso_data.py).
#pragma once

#include "iso_tables.h"
#include "text_encoding.h"

namespace elemval::iso_data {
#include "iso_data.inc"
}  // namespace elemval::iso_data
