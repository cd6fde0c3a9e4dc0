#pragma once
// borvane-admin's usage: every command and option, one row each.
#include "platform/core/commandline.h"

extern const TUsage kAdminUsage;
