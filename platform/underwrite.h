// The underwrite field editor: the user corrects a short field by typing
// under it; a character replaces the one above it, a blank keeps it, an
// asterisk blanks it out.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "text/text.h"

namespace tarnwick {

void UnderwriteField(Console& console, std::string_view label, FileName& field);

}  // namespace tarnwick
