/*
 * Composes one 32-bit picture from several windows and encodes it. WriteScreenshot first measures
 * the client areas to size the picture, then draws each window into a bitmap of its own and copies
 * that to its place. Once drawing is flushed it makes the pixels opaque and hands them to WritePng
 * or WriteBmp. Both take the rows top first, and their failures leave as a RuntimeError through
 * Fail.
 */
#include "app/win/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include <wincodec.h>

#include "platform/error.h"
#include "platform/win/com_error.h"
#include "platform/win/com_ptr.h"
#include "platform/win/gdi_object.h"

namespace vx::host {

namespace {

constexpr int kGap = 8;
// The run-time error of a file that cannot be written ("Path/File access error").
constexpr int kFileAccessError = 75;
// Laid out as the picture's pixels are: blue in the lowest byte, then green, then red.
constexpr std::uint32_t kBackground = 0x00505A64;

[[noreturn]] void Fail(const std::string& what) {
  throw RuntimeError(kFileAccessError, what, "vxhost");
}

// Each step runs only while hr is a success, so the first failure skips the rest and reaches the
// check at the end. COM must already be initialized on the calling thread.
void WritePng(const win::DibSection& picture, const std::wstring& path) {
  win::ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
  win::ComPtr<IWICStream> stream;
  if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.put());
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  win::ComPtr<IWICBitmapEncoder> encoder;
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  win::ComPtr<IWICBitmapFrameEncode> frame;
  win::ComPtr<IPropertyBag2> options;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), options.put());
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.get());
  if (SUCCEEDED(hr))
    hr = frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height));
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  // SetPixelFormat may replace the requested format with the nearest one the encoder supports. The
  // pixels are passed on unconverted, so any other format has to count as a failure.
  if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGRA) hr = E_FAIL;
  // Four bytes a pixel need no row padding: a width of 158 gives 632 bytes.
  const auto stride = static_cast<UINT>(picture.width) * 4;
  if (SUCCEEDED(hr))
    hr = frame->WritePixels(static_cast<UINT>(picture.height), stride,
                            stride * static_cast<UINT>(picture.height),
                            reinterpret_cast<BYTE*>(picture.bits));
  // The frame has to be committed before the encoder that contains it.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr))
    Fail("the PNG picture cannot be written: " +
         win::ErrorOfCall(hr, nullptr, IID_IUnknown, "vxhost").description());
}

void WriteBmp(const win::DibSection& picture, const std::wstring& path) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
  // ~3 = 16.
  const int rowBytes = (picture.width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = picture.width;
  info.biHeight = picture.height;  // bottom-up
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(rowBytes * picture.height);
  file.bfType = 0x4D42;  // "BM"
  // A 24-bit BMP needs no colour table, so the pixels follow the two headers directly, at 14 + 40
  // = 54.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) Fail("the BMP picture cannot be written");
  bool ok = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1;
  // Zeroed once: the loop writes only the first width * 3 bytes, so the padding stays 0 in every
  // row.
  std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes), 0);
  // The positive biHeight means that the bottom row comes first in the file, so the rows are taken
  // in reverse.
  for (int y = picture.height - 1; ok && y >= 0; --y) {
    const std::uint32_t* pixels = picture.bits + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(pixels[x]);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(pixels[x] >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(pixels[x] >> 16);
    }
    ok = fwrite(row.data(), 1, row.size(), out) == row.size();
  }
  // fclose stands first so that the file is closed even after a failed write; its own result
  // counts because buffered data may fail only then.
  ok = fclose(out) == 0 && ok;
  if (!ok) Fail("the BMP picture cannot be written");
}

}  // namespace

void WriteScreenshot(const std::vector<HWND>& windows, const std::wstring& path) {
  std::vector<RECT> clients;
  int width = 0, height = 0;
  for (HWND window : windows) {
    RECT r{};
    GetClientRect(window, &r);
    clients.push_back(r);
    // A client rectangle starts at (0, 0), so right and bottom are its size. Widths of 100 and 50
    // give 100 + 8 + 50 = 158.
    width += (width ? kGap : 0) + r.right;
    height = std::max<int>(height, r.bottom);
  }
  win::DibSection picture = win::CreateDib(width, height);
  if (!picture.bitmap) Fail("no picture of the windows can be made");
  // Shows in the gaps and below windows shorter than the tallest.
  std::fill_n(picture.bits, static_cast<std::size_t>(width) * height, kBackground);
  {
    win::MemoryDc memory;
    win::SelectedObject select(memory.get(), picture.bitmap.get());
    int left = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const RECT& r = clients[i];
      win::DibSection one = win::CreateDib(r.right, r.bottom);
      if (!one.bitmap) continue;
      win::MemoryDc dc;
      win::SelectedObject put(dc.get(), one.bitmap.get());
      PrintWindow(windows[i], dc.get(), PW_CLIENTONLY);
      BitBlt(memory.get(), left, 0, r.right, r.bottom, dc.get(), 0, 0, SRCCOPY);
      left += r.right + kGap;
    }
    // GDI may batch its drawing; it must be finished before the pixels are read directly.
    GdiFlush();
  }
  // GDI drawing generally leaves the alpha byte at 0, which a PNG would show as transparent:
  // 0x00505A64 becomes 0xFF505A64.
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
    picture.bits[i] |= 0xFF000000u;
  // "shot.PNG" gives "png" after lowering. Without a dot, npos + 1 wraps to 0 and the whole path
  // is compared.
  std::wstring extension = path.substr(path.find_last_of(L'.') + 1);
  for (wchar_t& c : extension)
    c = static_cast<wchar_t>(std::towlower(c));
  if (extension == L"bmp")
    WriteBmp(picture, path);
  else if (extension == L"png")
    WritePng(picture, path);
  else
    Fail("a screenshot is written as .png or .bmp");
}

}  // namespace vx::host
