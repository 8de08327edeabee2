#include "viewer/import/gdal_errors.h"

#include "viewer/import/database_source.h"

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
  // GDAL's text may quote the source it was given, a database's password and all.
  self->message_ = MaskPasswords(message ? message : "");
  // One line for the user.
  for (char& c : self->message_) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

}  // namespace vx::viewer
