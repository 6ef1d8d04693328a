// tlhostroutines - the declarations of the host routines (see tlhostroutines.h).
#include "tlhostroutines.h"

#include "tlpascalscript.h"

namespace tallio {

// The unit name must equal "SYSTEM" exactly. Anything else is refused before any declaration is
// made.
bool COMPILERONUSES(void* SENDER, std::string_view NAME) {
  if (NAME != "SYSTEM") return false;
  struct THostDeclaration {
    const char* DECLARATION;
    int STACK_LEVEL;
  };
  static constexpr THostDeclaration declarations[] = {
      {"procedure TLWrite(const s: string);", 0},
      {"procedure TLWriteln(const s: string);", 0},
      {"function TLGetTagResult(tag: string): string;", 1},
      {"procedure TLAddTagResult(const ATag, AResult: string);", 0},
  };
  // The declarations are passed in table order, each with its stack level. The first one
  // tlps_declare refuses ends the loop with false, and the earlier ones stay declared.
  for (const auto& d : declarations)
    if (!tlps_declare(SENDER, d.DECLARATION, d.STACK_LEVEL)) return false;
  return true;
}

}  // namespace tallio
