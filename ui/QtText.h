#pragma once

// The windows share the platform services' one conversion between the
// settings' bytes and QString.
#include "platform/linux/QtText.h"
