#include "viewer/import/gdal_errors.h"

namespace vx::viewer {

ErrorCapture::ErrorCapture() {
  CPLPushErrorHandlerEx(&ErrorCapture::Handle, this);
}

ErrorCapture::~ErrorCapture() {
  CPLPopErrorHandler();
}

void CPL_STDCALL ErrorCapture::Handle(CPLErr kind, CPLErrorNum, const char* message) {
  auto* self = static_cast<ErrorCapture*>(CPLGetErrorHandlerUserData());
  if (!self || kind < CE_Failure) return;
  self->failed_ = true;
  self->message_ = message ? message : "";
  // One line for the user.
  for (char& c : self->message_) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

}  // namespace vx::viewer
