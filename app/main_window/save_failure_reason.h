#pragma once

#include "core/qerror.h"
#include "core/qstring.h"

// Why a save failed, in the user's words: the common causes said plainly,
// with the storage engine's own words after them for whoever needs them;
// any other failure as the engine or the program said it.
kiln::qstd::QString SaveFailureReason(const kiln::qstd::QError& failure);
