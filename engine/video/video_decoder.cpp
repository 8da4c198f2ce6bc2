#include "engine/video/video_decoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <iterator>
#include <mutex>
#include <string_view>

#include "engine/core/library_pages.hpp"

namespace engine {
namespace {

// FFmpeg is opened when a video is, not linked: its libraries and the seventy-odd codec
// libraries they pull in hold about 20 MB of memory, and most runs show no video.
#define TRAINSIM_AV_FUNCTIONS(X)                                                                      \
  X(avutil, av_log_set_level) X(avutil, av_strerror) X(avutil, av_frame_alloc) X(avutil, av_frame_free) \
  X(avutil, av_frame_unref) X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_free_context)        \
  X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_open2) X(avcodec, avcodec_send_packet)  \
  X(avcodec, avcodec_receive_frame) X(avcodec, avcodec_flush_buffers) X(avcodec, av_packet_alloc)      \
  X(avcodec, av_packet_free) X(avcodec, av_packet_unref) X(avformat, avformat_open_input)              \
  X(avformat, avformat_find_stream_info) X(avformat, av_find_best_stream)                              \
  X(avformat, avformat_close_input) X(avformat, av_read_frame) X(avformat, av_seek_frame)              \
  X(avformat, av_guess_frame_rate) X(swscale, sws_getCachedContext) X(swscale, sws_scale)              \
  X(swscale, sws_freeContext)

struct Av {
#define TRAINSIM_AV_MEMBER(library, name) decltype(&::name) name = nullptr;
  TRAINSIM_AV_FUNCTIONS(TRAINSIM_AV_MEMBER)
#undef TRAINSIM_AV_MEMBER
};

// The libraries of the major versions we were built against, open while a decoder has a
// file open and closed after the last one: the splash plays once at the start, and the
// twenty-odd megabytes would otherwise stay for the whole run.
struct Libraries {
  std::mutex mutex;
  int users = 0;
  Av functions;  // set while users > 0
  struct Library {
    const char* name;
    int major;
    void* handle;
  } list[4] = {{"avutil", LIBAVUTIL_VERSION_MAJOR, nullptr},
               {"swscale", LIBSWSCALE_VERSION_MAJOR, nullptr},
               {"avcodec", LIBAVCODEC_VERSION_MAJOR, nullptr},
               {"avformat", LIBAVFORMAT_VERSION_MAJOR, nullptr}};

  void* handle(std::string_view name) const {
    for (const Library& l : list)
      if (name == l.name) return l.handle;
    return nullptr;
  }
  void close() {
    for (auto it = std::rbegin(list); it != std::rend(list); ++it) {
      if (it->handle) dlclose(it->handle);
      it->handle = nullptr;
    }
    functions = Av{};
  }
  // Empty when every library and function was found.
  std::string open() {
    for (Library& l : list) {
      const std::string file = "lib" + std::string(l.name) + ".so." + std::to_string(l.major);
      l.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!l.handle) {
        const char* why = dlerror();
        return "no " + file + " (" + (why ? why : "not found") + ")";
      }
    }
    // Libraries among the seventy that allocate when loaded and do not free when unloaded
    // stay loaded once they were, or every video played would leak a little of them.
    for (const char* kept : {"libpixman-1.so.0", "libgomp.so.1", "libgcrypt.so.20"})
      dlopen(kept, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    Av& a = functions;
#define TRAINSIM_AV_LOOK_UP(library, name)                                     \
  a.name = reinterpret_cast<decltype(a.name)>(dlsym(handle(#library), #name)); \
  if (!a.name) return "no " #name " in lib" #library;
    TRAINSIM_AV_FUNCTIONS(TRAINSIM_AV_LOOK_UP)
#undef TRAINSIM_AV_LOOK_UP
    // FFmpeg's own messages would go straight to stderr; the player logs the reason instead.
    a.av_log_set_level(AV_LOG_FATAL);
    return {};
  }
};

Libraries& libraries() {
  static Libraries l;
  return l;
}

// The functions, for a decoder that holds the libraries.
const Av& av() { return libraries().functions; }

bool holdLibraries(std::string& error) {
  Libraries& l = libraries();
  const std::lock_guard lock(l.mutex);
  if (l.users == 0) {
    error = l.open();
    if (!error.empty()) {
      l.close();
      return false;
    }
    // Loading touched the symbol tables and start-up code of some seventy libraries, which
    // decoding never uses again.
    LibraryPages::find("").release();
  }
  ++l.users;
  return true;
}

void letGoOfLibraries() {
  Libraries& l = libraries();
  const std::lock_guard lock(l.mutex);
  if (--l.users == 0) l.close();
}

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av().av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

VideoDecoder::~VideoDecoder() { close(); }

bool VideoDecoder::librariesLoaded() {
  Libraries& l = libraries();
  const std::lock_guard lock(l.mutex);
  return l.users > 0;
}

void VideoDecoder::close() {
  if (!holdsLibraries_) return;  // nothing was opened
  av().sws_freeContext(scaler_);
  scaler_ = nullptr;
  av().av_frame_free(&frame_);
  av().av_packet_free(&packet_);
  av().avcodec_free_context(&codec_);
  av().avformat_close_input(&format_);
  stream_ = -1;
  holdsLibraries_ = false;
  letGoOfLibraries();
}

bool VideoDecoder::open(const std::string& path, std::string& error) {
  close();
  if (!holdLibraries(error)) return false;
  holdsLibraries_ = true;
  auto fail = [&](const std::string& why) {
    error = why;
    close();
    return false;
  };
  if (int rc = av().avformat_open_input(&format_, path.c_str(), nullptr, nullptr); rc < 0) return fail(averror(rc));
  if (int rc = av().avformat_find_stream_info(format_, nullptr); rc < 0) return fail(averror(rc));
  const AVCodec* decoder = nullptr;
  stream_ = av().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream_ < 0 || !decoder) return fail("no video stream");
  AVStream* stream = format_->streams[stream_];
  codec_ = av().avcodec_alloc_context3(decoder);
  if (!codec_) return fail("out of memory");
  if (int rc = av().avcodec_parameters_to_context(codec_, stream->codecpar); rc < 0) return fail(averror(rc));
  // Two threads over the slices of a picture, not over whole pictures: each picture in
  // flight on a thread of its own holds a decoder's state and frames (6 MB for the 720p
  // splash), and one thread decodes a 720p picture in about a millisecond anyway.
  codec_->thread_count = 2;
  codec_->thread_type = FF_THREAD_SLICE;
  if (int rc = av().avcodec_open2(codec_, decoder, nullptr); rc < 0) return fail(averror(rc));
  if (codec_->width <= 0 || codec_->height <= 0 || codec_->width > 8192 || codec_->height > 8192)
    return fail("unusable picture size " + std::to_string(codec_->width) + "x" + std::to_string(codec_->height));
  width_ = codec_->width;
  height_ = codec_->height;
  timeBase_ = av_q2d(stream->time_base);
  const AVRational rate = av().av_guess_frame_rate(format_, stream, nullptr);
  frameInterval_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
  duration_ = format_->duration > 0 ? static_cast<double>(format_->duration) / AV_TIME_BASE : 0.0;
  packet_ = av().av_packet_alloc();
  frame_ = av().av_frame_alloc();
  if (!packet_ || !frame_) return fail("out of memory");
  havePts_ = false;
  lastTime_ = -1.0;
  draining_ = false;
  return true;
}

VideoDecoder::Result VideoDecoder::next(VideoFrame& out) {
  if (!codec_) {
    error_ = "not open";
    return Result::Error;
  }
  for (;;) {
    int rc = av().avcodec_receive_frame(codec_, frame_);
    if (rc == 0) {
      const bool ok = convert(out);
      av().av_frame_unref(frame_);
      return ok ? Result::Frame : Result::Error;
    }
    if (rc == AVERROR_EOF) return Result::End;
    if (rc != AVERROR(EAGAIN)) {
      error_ = averror(rc);
      return Result::Error;
    }
    if (draining_) return Result::End;
    rc = av().av_read_frame(format_, packet_);
    if (rc < 0) {
      // End of the file (or a read error, which ends the video the same way): flush the
      // pictures the decoder still holds.
      draining_ = true;
      av().avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_) rc = av().avcodec_send_packet(codec_, packet_);
    av().av_packet_unref(packet_);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
      error_ = averror(rc);
      return Result::Error;
    }
  }
}

bool VideoDecoder::convert(VideoFrame& out) {
  scaler_ = av().sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                 width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) {
    error_ = "cannot convert the picture format";
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  out.rgba.resize(row * static_cast<std::size_t>(height_));
  // Writing from the last row up with a negative stride stores the picture bottom-up.
  std::uint8_t* dst[4] = {out.rgba.data() + row * static_cast<std::size_t>(height_ - 1), nullptr, nullptr, nullptr};
  int dstStride[4] = {-static_cast<int>(row), 0, 0, 0};
  av().sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);

  const std::int64_t pts = frame_->best_effort_timestamp;
  double t;
  if (pts == AV_NOPTS_VALUE) {
    t = lastTime_ < 0 ? 0.0 : lastTime_ + frameInterval_;
  } else {
    if (!havePts_) {
      firstPts_ = pts;
      havePts_ = true;
    }
    t = static_cast<double>(pts - firstPts_) * timeBase_;
  }
  // Pictures never go back in time, so a player can show them in order.
  if (t <= lastTime_) t = lastTime_ + frameInterval_;
  out.time = t;
  lastTime_ = t;
  return true;
}

bool VideoDecoder::rewind() {
  if (!codec_) return false;
  const std::int64_t start = format_->streams[stream_]->start_time;
  const int rc = av().av_seek_frame(format_, stream_, start == AV_NOPTS_VALUE ? 0 : start, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error_ = averror(rc);
    return false;
  }
  av().avcodec_flush_buffers(codec_);
  lastTime_ = -1.0;
  draining_ = false;
  return true;
}

}  // namespace engine
