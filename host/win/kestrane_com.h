// The host's COM interfaces as widl declares them from Kestrane.idl, included after the
// Windows headers have given up their GetObject macro (IKXTree has a member of that name).
#pragma once

// clang-format off
#include "platform/win/win32.h"
#include <Kestrane.h>
// clang-format on
