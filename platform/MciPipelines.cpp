// The media control calls over GStreamer: one pipeline for each opened
// file, built from the elements of the two kinds of file the media devices
// play and nothing else: a wave file (RIFF WAVE: wavparse, PCM, A-law or
// mu-law sound) and an AVI clip (RIFF AVI: avidemux, uncompressed or
// motion-JPEG pictures, PCM, A-law or mu-law sound). The kind is read from
// the file's own header before any element sees it; any other file is
// refused (MCIERR_INVALID_FILE), so that a file from a page never reaches
// the other demuxers and decoders installed. Sound goes to the audio
// output or a null sink, pictures as BGRx frames to an appsink.
//
// This file is the media module (libqvmedia.so, beside the platform
// library), which platform/Mci.cpp loads on the first call that needs it:
// GStreamer and the GLib beneath it are a dozen libraries that a program
// would otherwise load, relocate and initialise at every start. The module
// is built with hidden visibility: its definitions of the media calls stay
// inside it, and it hands the platform only its table (QvMediaCalls).
//
// GStreamer's threads run none of our code but PostMessage and the linking
// of a demuxer's new stream to its branch (which touches only the
// pipeline's own elements, held by the device's relay): the bus's sync
// handler posts the end of a clip or an error, the appsink's callbacks post
// that a frame is waiting, each to the layer's hidden notification window
// with the device's number. The window thread then takes the bus message or
// the frame itself. Device numbers are never used twice, so a post that
// arrives after its device closed finds nothing and is dropped.
#include "platform/MediaModule.h"
#include "platform/mmsystem.h"

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/ResetRegistry.h"

namespace {

constexpr UINT kBusPosted = WM_USER + 1;    // wParam: the device
constexpr UINT kFramePosted = WM_USER + 2;  // wParam: the device
constexpr const char* kNotifyClass = "QvMciNotify";
constexpr MCIDEVICEID kNoDevice = 0;

// What GStreamer's threads may touch: the window to post to and the
// device's number, and whether a frame post is already on its way; the
// pipeline and the sinks its demuxer's streams are linked to (each once).
struct Relay {
  HWND target = nullptr;
  MCIDEVICEID id = 0;
  std::atomic<bool> framePosted{false};
  GstElement* pipeline = nullptr;
  GstElement* frames = nullptr;  // the appsink, added when a picture stream comes
  GstElement* sound = nullptr;   // the audio output, added when a sound stream comes
  std::atomic<bool> framesLinked{false};
  std::atomic<bool> soundLinked{false};
  // Set when the demuxer has made all its streams, or an error came: the
  // open then waits for the sinks alone.
  std::mutex lock;
  std::condition_variable changed;
  bool streamsKnown = false;

  void StreamsKnown() {
    {
      std::lock_guard<std::mutex> hold(lock);
      streamsKnown = true;
    }
    changed.notify_all();
  }
  ~Relay() {
    if (frames) gst_object_unref(frames);
    if (sound) gst_object_unref(sound);
  }
};

struct Device {
  MCIDEVICEID id = 0;
  std::string alias;    // as given, compared without case
  std::string type;     // a device opened by type alone
  std::string element;  // the file
  bool sound = false;   // the sndPlaySound device, not in the table of names
  GstElement* pipeline = nullptr;
  GstElement* frames = nullptr;  // the appsink, for a clip with pictures
  Relay* relay = nullptr;
  bool playing = false;
  bool ended = false;
  gint64 length = 0;           // nanoseconds
  GstClockTime frameTime = 0;  // one frame's duration, 0 when unknown
  int width = 0, height = 0;
  std::vector<BYTE> pixels;  // the current frame, top-down rows of BGRx
  HWND notify = nullptr;     // the window waiting for the end of a play
  std::vector<HWND> windows;  // the windows that show the frames
  HWND own = nullptr;         // the top-level window of a clip opened by string
};

struct State {
  bool started = false;
  bool startFailed = false;
  int nullOutput = -1;  // -1: not decided yet
  DWORD openWaitMs = qv::kDefaultMciOpenWait;
  HWND window = nullptr;
  MCIDEVICEID nextId = 1;
  std::map<MCIDEVICEID, std::unique_ptr<Device>> devices;
  MCIDEVICEID sound = kNoDevice;
};

void CloseAll();

State& S() {
  static State* state = [] {
    qv::RegisterReset("platform.mci", [] {
      CloseAll();
      State& s = *state;
      if (s.window && IsWindow(s.window)) DestroyWindow(s.window);
      s.window = nullptr;
      s.nullOutput = -1;
      s.openWaitMs = qv::kDefaultMciOpenWait;
    });
    return new State;
  }();
  return *state;
}

void Trace(const std::string& line) { qv::TraceMciLine(line); }

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The device's name in a trace line: its alias, its type, or its file.
std::string NameOf(const Device& d) {
  if (!d.alias.empty()) return d.alias;
  if (!d.type.empty()) return d.type;
  return "\"" + d.element + "\"";
}

std::string Result(MCIERROR error) { return " -> " + std::to_string(error); }

Device* Find(MCIDEVICEID id) {
  auto it = S().devices.find(id);
  return it == S().devices.end() ? nullptr : it->second.get();
}

Device* FindByName(const std::string& name) {
  for (auto& [id, d] : S().devices) {
    if (d->sound) continue;
    if ((!d->alias.empty() && strcasecmp(d->alias.c_str(), name.c_str()) == 0) ||
        (d->alias.empty() && !d->type.empty() && strcasecmp(d->type.c_str(), name.c_str()) == 0) ||
        (d->alias.empty() && d->type.empty() && d->element == name))
      return d.get();
  }
  return nullptr;
}

LRESULT NotifyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool Start() {
  State& s = S();
  if (!s.started && !s.startFailed) {
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) {
      s.started = true;
    } else {
      s.startFailed = true;
      if (error) g_error_free(error);
    }
  }
  if (s.started && (!s.window || !IsWindow(s.window))) {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kNotifyClass, &wc)) {
      wc.lpfnWndProc = NotifyProc;
      wc.lpszClassName = kNotifyClass;
      RegisterClass(&wc);
    }
    s.window = CreateWindowEx(0, kNotifyClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  return s.started && s.window;
}

// Whether sound goes to the null output: when asked for, or when the
// default output cannot be opened (decided once).
bool NullOutput() {
  State& s = S();
  if (s.nullOutput < 0) {
    const char* wanted = std::getenv("QV_AUDIO_OUTPUT");
    if (wanted && std::strcmp(wanted, "null") == 0) {
      s.nullOutput = 1;
    } else {
      s.nullOutput = 1;
      if (GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr)) {
        gst_object_ref_sink(probe);
        if (gst_element_set_state(probe, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) s.nullOutput = 0;
        gst_element_set_state(probe, GST_STATE_NULL);
        gst_object_unref(probe);
      }
    }
  }
  return s.nullOutput == 1;
}

GstElement* AudioOutput() {
  if (NullOutput()) {
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink) g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
  }
  return gst_element_factory_make("autoaudiosink", nullptr);
}

// ----- what runs on GStreamer's threads: posts, and the demuxer's streams -----

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  Relay* relay = static_cast<Relay*>(data);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_ERROR) relay->StreamsKnown();
  if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) PostMessage(relay->target, kBusPosted, relay->id, 0);
  return GST_BUS_PASS;
}

void OnNoMorePads(GstElement*, gpointer data) { static_cast<Relay*>(data)->StreamsKnown(); }

GstFlowReturn OnFrame(GstAppSink*, gpointer data) {
  Relay* relay = static_cast<Relay*>(data);
  if (!relay->framePosted.exchange(true)) PostMessage(relay->target, kFramePosted, relay->id, 0);
  return GST_FLOW_OK;
}

// The kinds of file the devices play.
enum class FileKind { kWave, kAvi };
// The sound formats of wave files they play: linear samples (whole or
// floating), A-law and mu-law.
constexpr int kWavePcm = 1, kWaveFloat = 3, kWaveALaw = 6, kWaveMuLaw = 7;

// A chain of new elements from the pad to the sink, added to the pipeline
// and brought to its state; false (and nothing added) when an element is
// missing or a link fails.
bool LinkBranch(GstElement* pipeline, GstPad* pad, std::initializer_list<const char*> factories, GstElement* sink) {
  std::vector<GstElement*> chain;
  for (const char* factory : factories) {
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (!e) {
      for (GstElement* made : chain) gst_object_unref(gst_object_ref_sink(made));
      return false;
    }
    chain.push_back(e);
  }
  chain.push_back(sink);
  for (GstElement* e : chain) gst_bin_add(GST_BIN(pipeline), e);
  bool linked = true;
  for (size_t i = 0; linked && i + 1 < chain.size(); ++i) linked = gst_element_link(chain[i], chain[i + 1]);
  GstPad* first = gst_element_get_static_pad(chain.front(), "sink");
  linked = linked && first && gst_pad_link(pad, first) == GST_PAD_LINK_OK;
  if (first) gst_object_unref(first);
  if (!linked) {
    // The sink is the device's: it stays referenced by the relay.
    for (GstElement* e : chain) {
      gst_element_set_state(e, GST_STATE_NULL);
      gst_bin_remove(GST_BIN(pipeline), e);
    }
    return false;
  }
  for (GstElement* e : chain) gst_element_sync_state_with_parent(e);
  return true;
}

// The branch of a wave file's sound, by its format.
bool LinkWaveBranch(Relay* relay, GstPad* pad, int format) {
  if (!relay->sound || relay->soundLinked.exchange(true)) return false;
  if (format == kWaveALaw)
    return LinkBranch(relay->pipeline, pad, {"alawdec", "audioconvert", "audioresample"}, relay->sound);
  if (format == kWaveMuLaw)
    return LinkBranch(relay->pipeline, pad, {"mulawdec", "audioconvert", "audioresample"}, relay->sound);
  return LinkBranch(relay->pipeline, pad, {"audioconvert", "audioresample"}, relay->sound);
}

// A stream of the demuxer: the first picture stream goes to the frames,
// the first sound stream to the audio output, each through the decoder of
// its format when it has one of those the devices play; any other stream
// is left unlinked (a clip of nothing but such streams fails to open).
void OnDemuxerPad(GstElement*, GstPad* pad, gpointer data) {
  Relay* relay = static_cast<Relay*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure* format = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  const std::string name = format ? gst_structure_get_name(format) : "";
  if (caps) gst_caps_unref(caps);
  if (name == "video/x-raw" || name == "image/jpeg") {
    if (!relay->frames || relay->framesLinked.exchange(true)) return;
    if (name == "image/jpeg")
      LinkBranch(relay->pipeline, pad, {"jpegdec", "videoconvert"}, relay->frames);
    else
      LinkBranch(relay->pipeline, pad, {"videoconvert"}, relay->frames);
    return;
  }
  if (name == "audio/x-raw") LinkWaveBranch(relay, pad, kWavePcm);
  if (name == "audio/x-alaw") LinkWaveBranch(relay, pad, kWaveALaw);
  if (name == "audio/x-mulaw") LinkWaveBranch(relay, pad, kWaveMuLaw);
}

// ----- files -----

// Reads little-endian 32 bits.
DWORD Le32(const unsigned char* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Whether the file can be handed to a pipeline, and of which kind: a
// regular file we may read, a RIFF file that holds the whole of what its
// chunks announce, of the form WAVE (with a format chunk of a format the
// device plays and a data chunk) or, unless only wave files are wanted,
// AVI. Answers 0 or the error; the wave's format in `waveFormat`.
MCIERROR CheckFile(const std::string& path, bool waveOnly, FileKind* kind, int* waveFormat) {
  if (path.empty()) return MCIERR_FILE_NOT_FOUND;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MCIERR_FILE_NOT_FOUND;
  struct stat st{};
  MCIERROR error = 0;
  unsigned char head[12] = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = MCIERR_INVALID_FILE;
  } else if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) {
    error = MCIERR_INVALID_FILE;
  } else if (std::memcmp(head, "RIFF", 4) == 0) {
    const long long size = st.st_size;
    if (8 + (long long)Le32(head + 4) > size) error = MCIERR_INVALID_FILE;
    const bool wave = std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool avi = std::memcmp(head + 8, "AVI ", 4) == 0;
    if (!error && (waveOnly ? !wave : !wave && !avi)) error = MCIERR_INVALID_FILE;
    *kind = wave ? FileKind::kWave : FileKind::kAvi;
    if (!error && wave) {
      // The chunks of a wave file: a format chunk, then data that fits.
      bool format = false, data = false;
      long long at = 12;
      for (int chunks = 0; at + 8 <= size && chunks < 4096 && !data; ++chunks) {
        unsigned char chunk[8];
        if (::pread(fd, chunk, 8, at) != 8) break;
        const long long length = Le32(chunk + 4);
        if (at + 8 + length > size) break;
        unsigned char tag[2] = {};
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && ::pread(fd, tag, 2, at + 8) == 2) {
          *waveFormat = tag[0] | tag[1] << 8;
          format = *waveFormat == kWavePcm || *waveFormat == kWaveFloat || *waveFormat == kWaveALaw ||
                   *waveFormat == kWaveMuLaw;
        }
        if (std::memcmp(chunk, "data", 4) == 0) data = format && length > 0;
        at += 8 + length + (length & 1);
      }
      if (!data) error = MCIERR_INVALID_FILE;
    }
  } else {
    // Not a RIFF file: not one of the kinds the devices play.
    error = MCIERR_INVALID_FILE;
  }
  ::close(fd);
  return error;
}

// ----- pipelines -----

void TakeFrame(Device& d, GstSample* sample) {
  if (!sample) return;
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  if (caps && buffer && gst_video_info_from_caps(&info, caps)) {
    const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    if (GST_VIDEO_INFO_FPS_N(&info) > 0)
      d.frameTime = gst_util_uint64_scale(GST_SECOND, GST_VIDEO_INFO_FPS_D(&info), GST_VIDEO_INFO_FPS_N(&info));
    GstMapInfo map;
    if (w > 0 && h > 0 && stride >= 4 * w && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      if (map.size >= size_t(stride) * size_t(h - 1) + size_t(4 * w)) {
        d.width = w;
        d.height = h;
        d.pixels.resize(size_t(4 * w) * size_t(h));
        for (int row = 0; row < h; ++row)
          std::memcpy(&d.pixels[size_t(row) * size_t(4 * w)], map.data + size_t(row) * size_t(stride), size_t(4 * w));
      }
      gst_buffer_unmap(buffer, &map);
    }
  }
  gst_sample_unref(sample);
}

void RepaintWindows(Device& d) {
  for (HWND w : d.windows)
    if (IsWindow(w)) InvalidateRect(w, nullptr, FALSE);
}

// Takes what the bus holds; answers whether the clip has ended.
bool DrainBus(Device& d, bool* failed) {
  bool ended = false;
  GstBus* bus = gst_element_get_bus(d.pipeline);
  while (GstMessage* m = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) ended = true;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR && failed) *failed = true;
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  return ended;
}

void DestroyPipeline(Device& d) {
  if (d.pipeline) {
    gst_element_set_state(d.pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(d.pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(d.pipeline);
  }
  d.pipeline = nullptr;
  d.frames = nullptr;
  delete d.relay;
  d.relay = nullptr;
}

bool InPipeline(GstElement* element) {
  GstObject* parent = element ? gst_object_get_parent(GST_OBJECT(element)) : nullptr;
  if (parent) gst_object_unref(parent);
  return parent != nullptr;
}

// An element of our own that a branch may take: referenced by the relay.
GstElement* Owned(GstElement* element) { return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr; }

// Builds the file's pipeline, source, demuxer of its kind and a branch
// for each stream it plays, and prerolls it within the open wait; 0 when
// its first frame or sound came. A wave file's one stream is linked at
// once, an AVI clip's as its demuxer finds them.
MCIERROR BuildPipeline(Device& d, FileKind kind, int waveFormat) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(S().openWaitMs);
  d.pipeline = gst_pipeline_new(nullptr);
  if (d.pipeline) gst_object_ref_sink(d.pipeline);
  GstElement* source = gst_element_factory_make("filesrc", nullptr);
  GstElement* demuxer = gst_element_factory_make(kind == FileKind::kWave ? "wavparse" : "avidemux", nullptr);
  d.relay = new Relay;
  d.relay->target = S().window;
  d.relay->id = d.id;
  if (!d.pipeline || !source || !demuxer) {
    if (source) gst_object_unref(gst_object_ref_sink(source));
    if (demuxer) gst_object_unref(gst_object_ref_sink(demuxer));
    DestroyPipeline(d);
    return MCIERR_CANNOT_LOAD_DRIVER;
  }
  d.relay->pipeline = d.pipeline;
  g_object_set(source, "location", d.element.c_str(), nullptr);
  gst_bin_add_many(GST_BIN(d.pipeline), source, demuxer, nullptr);
  if (!gst_element_link(source, demuxer)) {
    DestroyPipeline(d);
    return MCIERR_CANNOT_LOAD_DRIVER;
  }
  if (kind == FileKind::kAvi) {
    d.relay->frames = Owned(gst_element_factory_make("appsink", nullptr));
    if (d.relay->frames) {
      GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
      g_object_set(d.relay->frames, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", TRUE, nullptr);
      gst_caps_unref(caps);
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = OnFrame;
      callbacks.new_preroll = OnFrame;
      gst_app_sink_set_callbacks(GST_APP_SINK(d.relay->frames), &callbacks, d.relay, nullptr);
    }
  }
  d.relay->sound = Owned(AudioOutput());
  if (kind == FileKind::kWave) {
    GstPad* pad = gst_element_get_static_pad(demuxer, "src");
    const bool linked = pad && LinkWaveBranch(d.relay, pad, waveFormat);
    if (pad) gst_object_unref(pad);
    if (!linked) {
      DestroyPipeline(d);
      return MCIERR_CANNOT_LOAD_DRIVER;
    }
    d.relay->streamsKnown = true;
  } else {
    g_signal_connect(demuxer, "pad-added", G_CALLBACK(OnDemuxerPad), d.relay);
    g_signal_connect(demuxer, "no-more-pads", G_CALLBACK(OnNoMorePads), d.relay);
  }
  GstBus* bus = gst_element_get_bus(d.pipeline);
  gst_bus_set_sync_handler(bus, OnBusMessage, d.relay, nullptr);
  gst_object_unref(bus);
  GstStateChangeReturn change = gst_element_set_state(d.pipeline, GST_STATE_PAUSED);
  if (change != GST_STATE_CHANGE_FAILURE) {
    // The sinks join the pipeline as the demuxer finds the streams: its
    // state says nothing until then.
    bool known = false;
    {
      std::unique_lock<std::mutex> hold(d.relay->lock);
      known = d.relay->changed.wait_until(hold, deadline, [&] { return d.relay->streamsKnown; });
    }
    const auto left = std::max(std::chrono::steady_clock::duration::zero(), deadline - std::chrono::steady_clock::now());
    change = known ? gst_element_get_state(
                         d.pipeline, nullptr, nullptr,
                         GstClockTime(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count()))
                   : GST_STATE_CHANGE_ASYNC;
  }
  bool failed = change != GST_STATE_CHANGE_SUCCESS && change != GST_STATE_CHANGE_NO_PREROLL;
  DrainBus(d, &failed);
  const bool pictures = !failed && InPipeline(d.relay->frames), sound = !failed && InPipeline(d.relay->sound);
  if (failed || (!pictures && !sound)) {
    DestroyPipeline(d);
    return change == GST_STATE_CHANGE_ASYNC ? MCIERR_DEVICE_NOT_READY : MCIERR_INVALID_FILE;
  }
  if (!gst_element_query_duration(d.pipeline, GST_FORMAT_TIME, &d.length) || d.length < 0) d.length = 0;
  if (pictures) {
    d.frames = d.relay->frames;
    TakeFrame(d, gst_app_sink_try_pull_preroll(GST_APP_SINK(d.frames), 0));
  }
  return 0;
}

gint64 Position(Device& d) {
  gint64 at = 0;
  if (!d.pipeline || !gst_element_query_position(d.pipeline, GST_FORMAT_TIME, &at) || at < 0) at = 0;
  return at;
}

void Notify(Device& d, WPARAM outcome) {
  if (!d.notify) return;
  HWND target = d.notify;
  d.notify = nullptr;
  if (IsWindow(target)) PostMessage(target, MM_MCINOTIFY, outcome, LPARAM(d.id));
}

// A paused pipeline at the position, waiting for its frame there.
bool SeekTo(Device& d, gint64 at) {
  if (!d.pipeline) return false;
  gst_element_set_state(d.pipeline, GST_STATE_PAUSED);
  d.playing = false;
  at = std::clamp<gint64>(at, 0, d.length > 0 ? d.length : at);
  const bool ok = gst_element_seek_simple(d.pipeline, GST_FORMAT_TIME,
                                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), at);
  gst_element_get_state(d.pipeline, nullptr, nullptr, GstClockTime(S().openWaitMs) * GST_MSECOND);
  d.ended = false;
  if (d.frames) TakeFrame(d, gst_app_sink_try_pull_preroll(GST_APP_SINK(d.frames), 0));
  RepaintWindows(d);
  return ok;
}

void CloseDevice(MCIDEVICEID id) {
  State& s = S();
  auto it = s.devices.find(id);
  if (it == s.devices.end()) return;
  std::unique_ptr<Device> d = std::move(it->second);
  s.devices.erase(it);
  if (s.sound == id) s.sound = kNoDevice;
  Notify(*d, MCI_NOTIFY_ABORTED);
  DestroyPipeline(*d);
  for (HWND w : d->windows)
    if (IsWindow(w)) SetWindowLongPtr(w, 0, 0);
  if (d->own && IsWindow(d->own)) DestroyWindow(d->own);
}

void CloseAll() {
  std::vector<MCIDEVICEID> ids;
  for (auto& [id, d] : S().devices) ids.push_back(id);
  for (MCIDEVICEID id : ids) CloseDevice(id);
}

void ClipEnded(Device& d) {
  d.playing = false;
  d.ended = true;
  if (d.sound) {
    CloseDevice(d.id);
    return;
  }
  Trace("mci end " + NameOf(d));
  Notify(d, MCI_NOTIFY_SUCCESSFUL);
}

LRESULT NotifyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBusPosted || message == kFramePosted) {
    Device* d = Find(MCIDEVICEID(wParam));
    if (!d || !d->pipeline) return 0;
    if (message == kFramePosted) {
      d->relay->framePosted = false;
      if (d->frames) {
        GstSample* last = nullptr;
        while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(d->frames), 0)) {
          if (last) gst_sample_unref(last);
          last = sample;
        }
        if (last) {
          TakeFrame(*d, last);
          RepaintWindows(*d);
        }
      }
      return 0;
    }
    bool failed = false;
    const bool ended = DrainBus(*d, &failed);
    if (ended || failed) ClipEnded(*d);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// ----- the commands -----

MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMS* p, std::string* name) {
  if (!p) return MCIERR_MISSING_PARAMETER;
  const bool byElement = flags & MCI_OPEN_ELEMENT;
  const bool byType = (flags & MCI_OPEN_TYPE) && !byElement;
  const std::string type = (flags & MCI_OPEN_TYPE) && p->lpstrDeviceType ? p->lpstrDeviceType : "";
  const std::string element = byElement && p->lpstrElementName ? p->lpstrElementName : "";
  const std::string alias = (flags & MCI_OPEN_ALIAS) && p->lpstrAlias ? p->lpstrAlias : "";
  *name = byElement ? "\"" + element + "\"" + (alias.empty() ? "" : " alias " + alias) : type;
  if (!byElement && !byType) return MCIERR_MISSING_PARAMETER;
  if (byType && type.empty()) return MCIERR_INVALID_DEVICE_NAME;
  if (!Start()) return MCIERR_CANNOT_LOAD_DRIVER;
  if (!alias.empty() && FindByName(alias)) return MCIERR_DUPLICATE_ALIAS;
  if (byType && alias.empty()) {
    // A device type opened again answers the device already open.
    if (Device* open = FindByName(type)) {
      p->wDeviceID = open->id;
      return 0;
    }
  }
  if (byElement) {
    int files = 0;
    for (auto& [id, open] : S().devices) files += !open->element.empty();
    if (files >= qv::kMaxOpenMciFiles) return MCIERR_OUT_OF_MEMORY;
  }
  auto d = std::make_unique<Device>();
  d->id = S().nextId++;
  d->alias = alias;
  if (byType) {
    d->type = type;
  } else {
    d->element = element;
    const bool wave = strcasecmp(type.c_str(), "waveaudio") == 0;
    FileKind kind = FileKind::kWave;
    int waveFormat = 0;
    if (MCIERROR e = CheckFile(element, wave, &kind, &waveFormat)) return e;
    if (MCIERROR e = BuildPipeline(*d, kind, waveFormat)) return e;
  }
  p->wDeviceID = d->id;
  S().devices[d->id] = std::move(d);
  return 0;
}

MCIERROR Command(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR parameters, std::string* words) {
  Device* d = Find(id);
  if (!d) return MCIERR_INVALID_DEVICE_ID;
  const HWND callback = parameters ? HWND(reinterpret_cast<MCI_GENERIC_PARMS*>(parameters)->dwCallback) : nullptr;
  if (message == MCI_CLOSE) {
    CloseDevice(id);
    return 0;
  }
  if (message == MCI_STATUS) {
    auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
    if (!p || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    switch (p->dwItem) {
      case MCI_STATUS_LENGTH:
        *words = " length";
        p->dwReturn = DWORD_PTR(d->length / GST_MSECOND);
        return 0;
      case MCI_STATUS_POSITION:
        *words = " position";
        p->dwReturn = DWORD_PTR(Position(*d) / GST_MSECOND);
        return 0;
      case MCI_STATUS_MODE:
        *words = " mode";
        p->dwReturn = !d->pipeline ? MCI_MODE_NOT_READY : d->playing ? MCI_MODE_PLAY : d->ended ? MCI_MODE_STOP
                                                                                             : MCI_MODE_PAUSE;
        return 0;
      case MCI_DGV_STATUS_WIDTH:
      case MCI_DGV_STATUS_HEIGHT:
        if (!d->frames) return MCIERR_UNSUPPORTED_FUNCTION;
        p->dwReturn = DWORD_PTR(p->dwItem == MCI_DGV_STATUS_WIDTH ? d->width : d->height);
        return 0;
    }
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  if (!d->pipeline) return MCIERR_UNSUPPORTED_FUNCTION;  // a device type alone plays nothing
  switch (message) {
    case MCI_PLAY: {
      auto* p = reinterpret_cast<MCI_PLAY_PARMS*>(parameters);
      if (flags & MCI_TO) return MCIERR_UNSUPPORTED_FUNCTION;
      if ((flags & MCI_FROM) && p) {
        *words = " from " + std::to_string(p->dwFrom);
        SeekTo(*d, gint64(p->dwFrom) * GST_MSECOND);
      }
      Notify(*d, MCI_NOTIFY_SUPERSEDED);
      if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return MCIERR_HARDWARE;
      d->playing = true;
      if (flags & MCI_NOTIFY) d->notify = callback;
      return 0;
    }
    case MCI_PAUSE:
    case MCI_STOP:
      Notify(*d, MCI_NOTIFY_ABORTED);
      d->playing = false;
      return gst_element_set_state(d->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? MCIERR_HARDWARE : 0;
    case MCI_SEEK: {
      auto* p = reinterpret_cast<MCI_SEEK_PARMS*>(parameters);
      gint64 to = 0;
      if (flags & MCI_SEEK_TO_START) {
        *words = " to start";
      } else if (flags & MCI_SEEK_TO_END) {
        *words = " to end";
        to = d->length;
      } else if ((flags & MCI_TO) && p) {
        *words = " to " + std::to_string(p->dwTo);
        to = gint64(p->dwTo) * GST_MSECOND;
        if (d->length > 0 && to > d->length) return MCIERR_OUTOFRANGE;
      } else {
        return MCIERR_MISSING_PARAMETER;
      }
      Notify(*d, MCI_NOTIFY_ABORTED);
      return SeekTo(*d, to) ? 0 : MCIERR_HARDWARE;
    }
    case MCI_STEP: {
      auto* p = reinterpret_cast<MCI_DGV_STEP_PARMS*>(parameters);
      if (!d->frames) return MCIERR_UNSUPPORTED_FUNCTION;
      long frames = (flags & MCI_DGV_STEP_FRAMES) && p ? long(p->dwFrames) : 1;
      if (flags & MCI_DGV_STEP_REVERSE) frames = -frames;
      *words = " by " + std::to_string(frames);
      const GstClockTime frame = d->frameTime ? d->frameTime : GST_SECOND / 25;
      // The middle of the frame wanted, so that rounding never lands on its
      // neighbour.
      const gint64 current = Position(*d);
      const gint64 index = gint64(current / frame) + frames;
      Notify(*d, MCI_NOTIFY_ABORTED);
      return SeekTo(*d, index < 0 ? 0 : index * gint64(frame) + gint64(frame / 2)) ? 0 : MCIERR_HARDWARE;
    }
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

const char* CommandWord(UINT message) {
  switch (message) {
    case MCI_OPEN: return "open";
    case MCI_CLOSE: return "close";
    case MCI_PLAY: return "play";
    case MCI_SEEK: return "seek";
    case MCI_STOP: return "stop";
    case MCI_PAUSE: return "pause";
    case MCI_STEP: return "step";
    case MCI_STATUS: return "status";
  }
  return "command";
}

// ----- command strings -----

// Splits a command string into words; a word in double quotes keeps its
// blanks. False when a quote is not closed.
bool SplitWords(const std::string& text, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
    }
    words->push_back(word);
  }
  return true;
}

bool ParseNumber(const std::string& word, DWORD* value) {
  if (word.empty() || word.size() > 9) return false;
  DWORD v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + DWORD(c - '0');
  }
  *value = v;
  return true;
}

void WriteAnswer(const std::string& answer, LPSTR buffer, UINT length) { qv::WriteMciAnswer(answer, buffer, length); }

// The window that shows a clip opened by string: a top-level window of its
// own, titled with the file's name.
void ShowOwnWindow(Device& d);

MCIERROR SendString(const std::string& command, LPSTR answer, UINT answerLength, HWND callback) {
  std::vector<std::string> w;
  if (!SplitWords(command, &w)) return MCIERR_NO_CLOSING_QUOTE;
  if (w.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
  const std::string verb = Lower(w[0]);
  if (verb == "open") {
    if (w.size() < 2) return MCIERR_MISSING_STRING_ARGUMENT;
    MCI_OPEN_PARMS p{};
    p.dwCallback = DWORD_PTR(callback);
    std::string alias, type;
    DWORD flags = 0;
    for (size_t i = 2; i < w.size(); ++i) {
      const std::string k = Lower(w[i]);
      if (k == "alias" && i + 1 < w.size()) {
        alias = w[++i];
        flags |= MCI_OPEN_ALIAS;
      } else if (k == "type" && i + 1 < w.size()) {
        type = w[++i];
        flags |= MCI_OPEN_TYPE;
      } else if (k != "wait" && k != "shareable") {
        return MCIERR_UNRECOGNIZED_KEYWORD;
      }
    }
    // A name with a dot or a slash is a file, else a device type.
    const bool file = w[1].find_first_of("./\\") != std::string::npos;
    if (file) {
      flags |= MCI_OPEN_ELEMENT;
      p.lpstrElementName = w[1].c_str();
    } else {
      flags |= MCI_OPEN_TYPE;
      type = w[1];
    }
    p.lpstrDeviceType = type.c_str();
    p.lpstrAlias = alias.c_str();
    std::string name;
    const MCIERROR e = Open(flags, &p, &name);
    Trace("mci open " + name + Result(e));
    if (e == 0) {
      WriteAnswer(std::to_string(p.wDeviceID), answer, answerLength);
      if (Device* d = Find(p.wDeviceID); d && d->frames) ShowOwnWindow(*d);
    }
    return e;
  }
  if (w.size() < 2) return MCIERR_MISSING_STRING_ARGUMENT;
  Device* d = FindByName(w[1]);
  std::string trace = "mci " + verb + " " + w[1];
  MCIERROR e = 0;
  DWORD flags = 0;
  bool wait = false;
  union {
    MCI_GENERIC_PARMS generic;
    MCI_PLAY_PARMS play;
    MCI_SEEK_PARMS seek;
    MCI_STATUS_PARMS status;
    MCI_DGV_STEP_PARMS step;
  } p{};
  p.generic.dwCallback = DWORD_PTR(callback);
  UINT message = 0;
  if (verb == "play") message = MCI_PLAY;
  else if (verb == "pause") message = MCI_PAUSE;
  else if (verb == "stop") message = MCI_STOP;
  else if (verb == "close") message = MCI_CLOSE;
  else if (verb == "seek") message = MCI_SEEK;
  else if (verb == "step") message = MCI_STEP;
  else if (verb == "status") message = MCI_STATUS;
  else e = MCIERR_UNRECOGNIZED_COMMAND;
  for (size_t i = 2; i < w.size() && e == 0; ++i) {
    const std::string k = Lower(w[i]);
    trace += " " + k;
    DWORD n = 0;
    if (k == "notify") {
      flags |= MCI_NOTIFY;
    } else if (k == "wait") {
      wait = true;
    } else if (message == MCI_PLAY && k == "from" && i + 1 < w.size() && ParseNumber(w[i + 1], &n)) {
      flags |= MCI_FROM, p.play.dwFrom = n, trace += " " + w[++i];
    } else if (message == MCI_SEEK && k == "to" && i + 1 < w.size()) {
      const std::string where = Lower(w[++i]);
      trace += " " + where;
      if (where == "start") flags |= MCI_SEEK_TO_START;
      else if (where == "end") flags |= MCI_SEEK_TO_END;
      else if (ParseNumber(where, &n)) flags |= MCI_TO, p.seek.dwTo = n;
      else e = MCIERR_BAD_INTEGER;
    } else if (message == MCI_STEP && (k == "by" || k == "reverse")) {
      if (k == "reverse") flags |= MCI_DGV_STEP_REVERSE;
      else if (i + 1 < w.size() && ParseNumber(w[i + 1], &n)) flags |= MCI_DGV_STEP_FRAMES, p.step.dwFrames = n, trace += " " + w[++i];
      else e = MCIERR_BAD_INTEGER;
    } else if (message == MCI_STATUS && (k == "length" || k == "position" || k == "mode")) {
      flags |= MCI_STATUS_ITEM;
      p.status.dwItem = k == "length" ? MCI_STATUS_LENGTH : k == "position" ? MCI_STATUS_POSITION : MCI_STATUS_MODE;
    } else {
      e = MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (e == 0 && !d) e = MCIERR_INVALID_DEVICE_NAME;
  if (e == 0) {
    std::string words;
    e = Command(d->id, message, flags, DWORD_PTR(&p), &words);
    if (e == 0 && message == MCI_STATUS) {
      std::string text = std::to_string(p.status.dwReturn);
      if (p.status.dwItem == MCI_STATUS_MODE)
        text = p.status.dwReturn == MCI_MODE_PLAY ? "playing" : p.status.dwReturn == MCI_MODE_STOP ? "stopped"
                                                                                                    : "paused";
      WriteAnswer(text, answer, answerLength);
    }
  }
  Trace(trace + Result(e));
  // A play that waits holds the caller until the clip ends; the messages of
  // the window thread are not taken meanwhile, as the system's does not.
  if (e == 0 && wait && message == MCI_PLAY && d) {
    GstBus* bus = gst_element_get_bus(d->pipeline);
    if (GstMessage* m = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
      gst_message_unref(m);
    gst_object_unref(bus);
    ClipEnded(*d);
  }
  return e;
}

// ----- the windows that show frames -----

LRESULT MediaWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void EnsureMediaClass() {
  WNDCLASS wc{};
  if (GetClassInfo(nullptr, MCIWND_WINDOW_CLASS, &wc)) return;
  wc.lpfnWndProc = MediaWindowProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);  // 0: the device; 1: the destination rectangle (owned)
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = MCIWND_WINDOW_CLASS;
  RegisterClass(&wc);
}

Device* DeviceOfWindow(HWND hwnd) { return Find(MCIDEVICEID(GetWindowLongPtr(hwnd, 0))); }

RECT* DestOfWindow(HWND hwnd) { return reinterpret_cast<RECT*>(GetWindowLongPtr(hwnd, sizeof(LONG_PTR))); }

void PaintFrame(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &client, black);
  Device* d = DeviceOfWindow(hwnd);
  if (d && d->width > 0 && d->height > 0 && !d->pixels.empty()) {
    RECT dest = client;
    if (const RECT* put = DestOfWindow(hwnd)) dest = *put;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = d->width;
    info.bmiHeader.biHeight = -d->height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0, d->width, d->height,
                  d->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

MCIERROR WindowCommand(HWND hwnd, UINT message, LPARAM lParam) {
  Device* d = DeviceOfWindow(hwnd);
  if (!d) return MCIERR_INVALID_DEVICE_ID;
  const MCIDEVICEID id = d->id;
  switch (message) {
    case MCI_PLAY:
    case MCI_PAUSE:
    case MCI_STOP: {
      // A clip played to its end plays again from its start.
      if (message == MCI_PLAY && d->ended) SeekTo(*d, 0);
      MCI_PLAY_PARMS p{};
      return mciSendCommand(id, message, 0, DWORD_PTR(&p));
    }
    case MCI_SEEK: {
      MCI_SEEK_PARMS p{};
      if (lParam == MCIWND_START) return mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&p));
      if (lParam == MCIWND_END) return mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_END, DWORD_PTR(&p));
      if (lParam < 0) return MCIERR_OUTOFRANGE;
      p.dwTo = DWORD(lParam);
      return mciSendCommand(id, MCI_SEEK, MCI_TO, DWORD_PTR(&p));
    }
    case MCI_STEP: {
      MCI_DGV_STEP_PARMS p{};
      p.dwFrames = DWORD(lParam < 0 ? -lParam : lParam);
      return mciSendCommand(id, MCI_STEP, MCI_DGV_STEP_FRAMES | (lParam < 0 ? MCI_DGV_STEP_REVERSE : 0),
                            DWORD_PTR(&p));
    }
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

LRESULT MediaWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case MCI_PLAY:
    case MCI_PAUSE:
    case MCI_STOP:
    case MCI_SEEK:
    case MCI_STEP:
      return LRESULT(WindowCommand(hwnd, message, lParam));
    case MCIWNDM_PLAYREVERSE:
      return LRESULT(MCIERR_UNSUPPORTED_FUNCTION);
    case MCIWNDM_GETDEVICEID: {
      Device* d = DeviceOfWindow(hwnd);
      return d ? LRESULT(d->id) : 0;
    }
    case MCIWNDM_GETLENGTH:
    case MCIWNDM_GETPOSITION: {
      Device* d = DeviceOfWindow(hwnd);
      if (!d) return 0;
      return LRESULT((message == MCIWNDM_GETLENGTH ? d->length : Position(*d)) / GST_MSECOND);
    }
    case MCIWNDM_PUT_DEST:
    case MCIWNDM_GET_DEST: {
      RECT* given = reinterpret_cast<RECT*>(lParam);
      if (!given) return LRESULT(MCIERR_MISSING_PARAMETER);
      RECT* dest = DestOfWindow(hwnd);
      if (message == MCIWNDM_GET_DEST) {
        if (dest) *given = *dest;
        else GetClientRect(hwnd, given);
        return 0;
      }
      if (!dest) {
        dest = new RECT;
        SetWindowLongPtr(hwnd, sizeof(LONG_PTR), LONG_PTR(dest));
      }
      *dest = *given;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_CLOSE: {
      if (Device* d = DeviceOfWindow(hwnd)) {
        MCI_GENERIC_PARMS p{};
        d->own = nullptr;  // the window goes below, not with the device
        mciSendCommand(d->id, MCI_CLOSE, 0, DWORD_PTR(&p));
      }
      DestroyWindow(hwnd);
      return 0;
    }
    case WM_NCDESTROY: {
      delete DestOfWindow(hwnd);
      SetWindowLongPtr(hwnd, sizeof(LONG_PTR), 0);
      if (Device* d = DeviceOfWindow(hwnd)) {
        d->windows.erase(std::remove(d->windows.begin(), d->windows.end(), hwnd), d->windows.end());
        if (d->own == hwnd) d->own = nullptr;
      }
      break;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void ShowOwnWindow(Device& d) {
  EnsureMediaClass();
  const size_t slash = d.element.find_last_of('/');
  const std::string title = slash == std::string::npos ? d.element : d.element.substr(slash + 1);
  RECT r{0, 0, std::max(d.width, 1), std::max(d.height, 1)};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  d.own = CreateWindowEx(0, MCIWND_WINDOW_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                         r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  if (!d.own) return;
  SetWindowLongPtr(d.own, 0, LONG_PTR(d.id));
  d.windows.push_back(d.own);
}

}  // namespace

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  if (message == MCI_OPEN) {
    std::string name;
    const MCIERROR e = Open(flags, reinterpret_cast<MCI_OPEN_PARMS*>(parameters), &name);
    Trace("mci open " + name + Result(e));
    return e;
  }
  Device* d = Find(device);
  const std::string name = d ? NameOf(*d) : std::to_string(device);
  std::string words;
  const MCIERROR e = Command(device, message, flags, parameters, &words);
  if (message != MCI_STATUS)
    Trace(std::string("mci ") + CommandWord(message) + " " + name + words + ((flags & MCI_NOTIFY) ? " notify" : "") +
          Result(e));
  return e;
}

MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback) {
  if (returnString && returnLength) returnString[0] = '\0';
  if (!command) return MCIERR_UNRECOGNIZED_COMMAND;
  return SendString(command, returnString, returnLength, callback);
}

MCIDEVICEID mciGetDeviceID(LPCSTR name) {
  if (!name) return 0;
  Device* d = FindByName(name);
  return d ? d->id : 0;
}

BOOL sndPlaySound(LPCSTR soundName, UINT flags) {
  State& s = S();
  if (s.sound != kNoDevice) CloseDevice(s.sound);
  if (!soundName) return TRUE;
  Trace(std::string("sound \"") + soundName + "\"");
  FileKind kind = FileKind::kWave;
  int waveFormat = 0;
  if (CheckFile(soundName, true, &kind, &waveFormat) != 0 || !Start()) return FALSE;
  auto d = std::make_unique<Device>();
  d->id = s.nextId++;
  d->element = soundName;
  d->sound = true;
  if (BuildPipeline(*d, kind, waveFormat) != 0) return FALSE;
  if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    DestroyPipeline(*d);
    return FALSE;
  }
  d->playing = true;
  const MCIDEVICEID id = d->id;
  s.sound = id;
  s.devices[id] = std::move(d);
  if (!(flags & SND_ASYNC)) {
    Device& played = *s.devices[id];
    GstBus* bus = gst_element_get_bus(played.pipeline);
    if (GstMessage* m = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
      gst_message_unref(m);
    gst_object_unref(bus);
    CloseDevice(id);
  }
  return TRUE;
}

HWND MCIWndCreate(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file) {
  EnsureMediaClass();
  HWND hwnd = CreateWindowEx(0, MCIWND_WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE | (style & 0xFFFF0000u), 0, 0, 1, 1,
                             parent, nullptr, instance, nullptr);
  if (!hwnd || !file || !*file) return hwnd;
  MCI_OPEN_PARMS p{};
  p.lpstrElementName = file;
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT, DWORD_PTR(&p)) != 0) {
    // No error dialog, whatever the style; and no window without a clip, so
    // that the caller sees at once that the file cannot be shown.
    DestroyWindow(hwnd);
    return nullptr;
  }
  SetWindowLongPtr(hwnd, 0, LONG_PTR(p.wDeviceID));
  Device* d = Find(p.wDeviceID);
  d->windows.push_back(hwnd);
  if (!(style & MCIWNDF_NOAUTOSIZEWINDOW) && d->width > 0 && d->height > 0)
    SetWindowPos(hwnd, nullptr, 0, 0, d->width, d->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return hwnd;
}

namespace {

int OpenDeviceCount() {
  int n = 0;
  for (auto& [id, d] : S().devices)
    if (!d->sound) ++n;
  return n;
}

int PlayingCount() {
  int n = 0;
  for (auto& [id, d] : S().devices)
    if (d->playing) ++n;
  return n;
}

DWORD SetOpenWait(DWORD milliseconds) { return std::exchange(S().openWaitMs, milliseconds); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::MediaCalls* QvMediaCalls() {
  static const qv::MediaCalls calls{qv::kMediaCallsVersion, mciSendCommand, mciSendString,  mciGetDeviceID,
                                    sndPlaySound,          MCIWndCreate,   OpenDeviceCount, SetOpenWait,
                                    PlayingCount};
  return &calls;
}
