// Import attributes are dropped unless the options keep them.

#include "quarn/ecma/transforms/proposal/import_attributes.h"

namespace quarn::transforms::proposal {

ImportAttributeStripper import_attribute_stripper() {
  return ImportAttributeStripper();
}

}  // namespace quarn::transforms::proposal
