#include "tltags.h"

namespace tallio {

void INITTAGRESULTARRAY(std::unique_ptr<TTagResultArray>& TR, const POLYSCAN_T* SCAN,
                        bool APPLYGENSPEC, const TRegionalSettings& REGIONAL) {
  (void)SCAN;
  (void)APPLYGENSPEC;
  (void)REGIONAL;
  TR = std::make_unique<TTagResultArray>();
}

}  // namespace tallio
