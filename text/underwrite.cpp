#include "text/underwrite.h"

// Placeholder until this module is built.
namespace tarnwick {

void UnderwriteField(Console&, std::string_view, FileName&) {}

}  // namespace tarnwick
