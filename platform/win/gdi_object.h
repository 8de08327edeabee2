// Owning handles of GDI objects (fonts, brushes, pens, bitmaps): deleted with the handle,
// move-only, so that no path leaks one.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/win/win32.h"

namespace vx::win {

template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  // Takes over `handle` (null: none).
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() {
    if (handle_) DeleteObject(handle_);
  }

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

 private:
  Handle handle_ = nullptr;
};

// Selects `object` into `dc` for its lifetime and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, old_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory device context, deleted with the object.
class MemoryDc {
 public:
  explicit MemoryDc(HDC compatible = nullptr) : dc_(CreateCompatibleDC(compatible)) {}
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const noexcept { return dc_; }

 private:
  HDC dc_;
};

// A 32-bit top-down device-independent bitmap of `width` x `height` pixels and its bits.
struct DibSection {
  GdiObject<HBITMAP> bitmap;
  std::uint32_t* bits = nullptr;  // 0x00RRGGBB per pixel, rows top to bottom
  int width = 0;
  int height = 0;
};
DibSection CreateDib(int width, int height);

}  // namespace vx::win
