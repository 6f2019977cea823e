#include "platform/present_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <filesystem>
#include <string_view>

#include "platform/debug.h"
#include "platform/window_backend.h"

namespace plat {

namespace {
// A window the system uncovered or resized has lost its picture. An
// inactive game draws nothing, so the last frame is shown again here, at
// once, or the screen would keep whatever the server had there (another
// window's leftovers, an older frame). A renderer's viewport follows a
// resize only in its own watch, after this one: its next frame redraws.
int OnWindowEvent(void* user, SDL_Event* e) {
    auto* self = static_cast<SdlPresenter*>(user);
    if (e->type == SDL_WINDOWEVENT && e->window.windowID == self->WindowId() &&
        (e->window.event == SDL_WINDOWEVENT_EXPOSED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e->window.event == SDL_WINDOWEVENT_RESTORED || e->window.event == SDL_WINDOWEVENT_SHOWN)) {
        self->Invalidate();
        if (self->DrawsToWindowSurface() || e->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) self->ShowAgain();
    }
    return 1;
}

// The GL renderer runs on a rasteriser in software (Mesa's llvmpipe or
// softpipe: Xvfb, VNC, a machine without a GPU driver).
bool IsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (!name) return false;
    const std::string_view n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software Rasterizer") != n.npos;
}
// Without a GPU device node every GL is a software rasteriser: making one
// only to find that out maps Mesa and LLVM into the process for good.
bool HasGpuDevice() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

uint32_t MapToSurface(void* user, uint8_t r, uint8_t g, uint8_t b) {
    return SDL_MapRGB(static_cast<SDL_PixelFormat*>(user), r, g, b);
}

// 32-bit pixels with red, green and blue in the low three bytes (and
// alpha, if any, in the top one): what the scaler writes.
// Bit c set: the rows differ in pixels [c x chunk, (c + 1) x chunk) (chunk
// a multiple of 16, chunk x 64 covering the width).
uint64_t DifferingChunks(const uint8_t* a, const uint8_t* b, int32_t width, int32_t chunk) {
    uint64_t mask = 0;
    const int32_t chunks = (width + chunk - 1) / chunk;
    for (int32_t c = 0; c < chunks; ++c) {
        const int32_t x0 = c * chunk, x1 = std::min(width, x0 + chunk);
        int32_t x = x0;
        bool differs = false;
#if defined(__SSE2__)
        for (; x + 8 <= x1 && !differs; x += 8) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x * 2));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x * 2));
            differs = _mm_movemask_epi8(_mm_cmpeq_epi8(va, vb)) != 0xFFFF;
        }
#endif
        if (!differs && x < x1) differs = std::memcmp(a + x * 2, b + x * 2, static_cast<size_t>(x1 - x) * 2) != 0;
        if (differs) mask |= uint64_t{1} << c;
    }
    return mask;
}

bool ScalerWrites(const SDL_PixelFormat* f) {
    return f && f->BytesPerPixel == 4 && (f->Rmask | f->Gmask | f->Bmask) == 0x00FFFFFFu &&
           (f->Amask == 0 || f->Amask == 0xFF000000u);
}
} // namespace

bool SdlPresenter::UseWindowSurface() {
    // The window's own surface, not a texture SDL would put under it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    surfacePath_ = s && ScalerWrites(s->format);
    return surfacePath_;
}

SdlPresenter::SdlPresenter(SDL_Window* window, bool vsync, bool software) : window_(window) {
    if (!window_) return;
    windowId_ = SDL_GetWindowID(window_);
    SDL_AddEventWatch(&OnWindowEvent, this);
    // Drawing in software anyway: the frame is scaled straight into the
    // window's surface, with no renderer (and no GL) at all.
    if ((software || !HasGpuDevice()) && UseWindowSurface()) return;
    uint32_t flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_ && vsync) renderer_ = SDL_CreateRenderer(window_, -1, flags & ~SDL_RENDERER_PRESENTVSYNC);
    // A software GL draws on threads of its own into buffers it shares
    // with the X server; when the game's X connection is cut in the middle
    // of a frame (xkill) those threads crash the process. SDL's software
    // renderer does the same work on this thread, straight into the window
    // (no GL under its window surface), and a cut connection only fails its
    // requests.
    if (renderer_ && !software && IsSoftwareGl(renderer_)) {
        DebugPrintf("SdlPresenter: GL runs in software; SDL's software renderer instead\n");
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (UseWindowSurface()) return;
    }
    if (!renderer_) {
        // Straight into the window: no GL renderer under its window surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        DebugPrintf("SdlPresenter: no renderer: %s\n", SDL_GetError());
        return;
    }
}

SdlPresenter::~SdlPresenter() {
    if (IsReady()) DebugPrintf("SdlPresenter: %d frames presented, %d of them unchanged\n", presented_, unchanged_);
    if (window_) SDL_DelEventWatch(&OnWindowEvent, this);
    // Tearing the renderer down talks to a display that is gone.
    if (detail::SdlDisplayLost()) return;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::EnsureTexture(const Frame& frame) {
    if (texture_ && texW_ == frame.width && texH_ == frame.height && texLayout_ == frame.layout) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    const uint32_t format = frame.layout == PixelLayout::k565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (!texture_) {
        DebugPrintf("SdlPresenter: no texture: %s\n", SDL_GetError());
        return false;
    }
    texW_ = frame.width;
    texH_ = frame.height;
    texLayout_ = frame.layout;
    scaleWhole_ = -1;
    return true;
}

bool SdlPresenter::SameAsShown(const Frame& frame, int outW, int outH) const {
    if (!shownValid_ || frame.width != shownW_ || frame.height != shownH_ || frame.layout != shownLayout_ ||
        outW != shownOutW_ || outH != shownOutH_ || (frame.gamma != nullptr) != shownHasGamma_) {
        return false;
    }
    return !frame.gamma || std::memcmp(frame.gamma, &shownGamma_, sizeof(GammaRamp)) == 0;
}

bool SdlPresenter::ChangedRows(const Frame& frame, int outW, int outH, int32_t* first, int32_t* last) const {
    *first = 0;
    *last = frame.height - 1;
    if (!SameAsShown(frame, outW, outH)) return true;
    const size_t rowBytes = static_cast<size_t>(frame.width) * 2;
    const auto differs = [&](int32_t y) {
        return std::memcmp(frame.pixels + static_cast<size_t>(y) * frame.pitch, shown_.data() + y * rowBytes, rowBytes) != 0;
    };
    while (*first < frame.height && !differs(*first)) ++*first;
    if (*first == frame.height) return false;
    while (*last > *first && !differs(*last)) --*last;
    return true;
}

void SdlPresenter::KeepShown(const Frame& frame, int outW, int outH, int32_t first, int32_t last) {
    const size_t rowBytes = static_cast<size_t>(frame.width) * 2;
    shown_.resize(rowBytes * frame.height);
    for (int32_t y = first; y <= last; ++y) {
        std::memcpy(shown_.data() + y * rowBytes, frame.pixels + static_cast<size_t>(y) * frame.pitch, rowBytes);
    }
    shownW_ = frame.width;
    shownH_ = frame.height;
    shownLayout_ = frame.layout;
    shownOutW_ = outW;
    shownOutH_ = outH;
    shownHasGamma_ = frame.gamma != nullptr;
    if (frame.gamma) shownGamma_ = *frame.gamma;
    shownValid_ = true;
}

int SdlPresenter::ChangedBand(const Frame& frame, int outW, int outH, int32_t* first, int32_t* last) {
    if (!ChangedRows(frame, outW, outH, first, last)) {
        ++presented_;
        ++unchanged_;
        return 0;
    }
    return detail::SdlDisplayCheck() ? 1 : -1;
}

bool SdlPresenter::PresentToSurface(const Frame& frame) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || !ScalerWrites(s->format)) return false;
    const int outW = s->w, outH = s->h;
    int32_t first = 0, last = 0;
    if (const int band = ChangedBand(frame, outW, outH, &first, &last); band <= 0) return band == 0;
    const bool whole = !SameAsShown(frame, outW, outH);
    scaler_.SetPalette(frame.layout, frame.gamma, s->format->format, &MapToSurface, s->format);
    fit_ = FitFrame(outW, outH, frame.width, frame.height);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    // The bars are painted once, with the first frame of a size.
    if (whole) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    // Snow or a walking role changes a few pixels of most rows: only the
    // chunks of each row that differ from the frame on screen are scaled
    // again (the surface holds the rest).
    const int32_t chunk = 16 * ((frame.width + 1023) / 1024);
    if (!whole) {
        changedChunks_.resize(static_cast<size_t>(frame.height));
        const size_t rowBytes = static_cast<size_t>(frame.width) * 2;
        for (int32_t y = first; y <= last; ++y) {
            changedChunks_[y] = DifferingChunks(frame.pixels + static_cast<size_t>(y) * frame.pitch,
                                                shown_.data() + y * rowBytes, frame.width, chunk);
        }
    }
    int32_t y0 = 0, y1 = -1;
    const bool drawn = scaler_.Draw(frame, first, last, fit_, static_cast<uint8_t*>(s->pixels), s->pitch,
                                    s->format->Amask, &y0, &y1, whole ? nullptr : changedChunks_.data(), chunk);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    uploadedRows_ += last - first + 1;
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (drawn) {
        const SDL_Rect band{fit_.x, y0, fit_.w, y1 - y0 + 1};
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }
    KeepShown(frame, outW, outH, first, last);
    ++presented_;
    return true;
}

void SdlPresenter::ShowAgain() {
    if (shownW_ <= 0 || shownH_ <= 0 || shown_.size() != static_cast<size_t>(shownW_) * shownH_ * 2) return;
    const std::vector<uint8_t> last = shown_;  // Present keeps its frame into shown_
    const GammaRamp gamma = shownGamma_;
    Frame f;
    f.width = shownW_;
    f.height = shownH_;
    f.pitch = shownW_ * 2;
    f.pixels = last.data();
    f.layout = shownLayout_;
    f.gamma = shownHasGamma_ ? &gamma : nullptr;
    Invalidate();
    Present(f);
}

bool SdlPresenter::Present(const Frame& frame) {
    if (surfacePath_) {
        if (detail::SdlDisplayLost() || frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr ||
            frame.pitch < frame.width * 2) {
            return false;
        }
        return PresentToSurface(frame);
    }
    if (!renderer_ || detail::SdlDisplayLost() || frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr || frame.pitch < frame.width * 2) {
        return false;
    }
    if (!EnsureTexture(frame)) return false;

    const GammaRamp* ramp = frame.gamma;
    if (ramp && (!tableValid_ || tableLayout_ != frame.layout || std::memcmp(&tableRamp_, ramp, sizeof(GammaRamp)) != 0)) {
        BuildGammaTable(frame.layout, *ramp, gammaTable_);
        tableRamp_ = *ramp;
        tableLayout_ = frame.layout;
        tableValid_ = true;
    }

    // The same frame on an unchanged window is not drawn again: an idle
    // screen then costs no scaling.
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) {
        outW = frame.width;
        outH = frame.height;
    }
    int32_t first = 0, last = 0;
    if (const int band = ChangedBand(frame, outW, outH, &first, &last); band <= 0) return band == 0;
    // Only the band of changed rows goes to the texture (an animated cursor
    // over a still screen is a few rows); the texture keeps the rest.
    void* dst = nullptr;
    int dstPitch = 0;
    const SDL_Rect band{0, first, frame.width, last - first + 1};
    if (SDL_LockTexture(texture_, &band, &dst, &dstPitch) != 0) {
        DebugPrintf("SdlPresenter: lock failed: %s\n", SDL_GetError());
        return false;
    }
    uploadedRows_ += band.h;
    for (int32_t y = first; y <= last; ++y) {
        const uint8_t* s = frame.pixels + static_cast<size_t>(y) * frame.pitch;
        uint8_t* d = static_cast<uint8_t*>(dst) + static_cast<size_t>(y - first) * dstPitch;
        if (!ramp) {
            std::memcpy(d, s, static_cast<size_t>(frame.width) * 2);
        } else {
            for (int32_t x = 0; x < frame.width; ++x) {
                uint16_t p;
                std::memcpy(&p, s + x * 2, 2);
                p = gammaTable_[p];
                std::memcpy(d + x * 2, &p, 2);
            }
        }
    }
    SDL_UnlockTexture(texture_);
    // The frame fills the output with its aspect kept; the rest stays black.
    // No renderer logical size: mouse events keep window coordinates and
    // the window maps them with the same fit.
    fit_ = FitFrame(outW, outH, frame.width, frame.height);
    if (scaleWhole_ != (fit_.whole ? 1 : 0)) {
        scaleWhole_ = fit_.whole ? 1 : 0;
        SDL_SetTextureScaleMode(texture_, fit_.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    const SDL_Rect dstRect{fit_.x, fit_.y, fit_.w, fit_.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dstRect);
    SDL_RenderPresent(renderer_);
    KeepShown(frame, outW, outH, first, last);
    ++presented_;
    return true;
}

} // namespace plat
