// The Windows and COM headers, included through this one file: it takes back the macros they
// define under names the project's interfaces use (KXTree::GetObject, UiServices::MessageBox).
#pragma once

// clang-format off
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>
// clang-format on

#undef GetObject
#undef MessageBox
