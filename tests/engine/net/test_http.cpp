#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/core/core.hpp"
#include "engine/core/image.hpp"
#include "engine/net/net.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/picture_samples.hpp"

using namespace engine;
using testing_support::HttpTestServer;
namespace fs = std::filesystem;

namespace {

HttpSettings testSettings() {
  HttpSettings s;
  s.connectTimeout = std::chrono::milliseconds(5'000);
  s.documentTimeout = std::chrono::milliseconds(20'000);
  s.pictureTimeout = std::chrono::milliseconds(20'000);
  s.videoTimeout = std::chrono::milliseconds(20'000);
  return s;
}

std::string readText(const fs::path& p) { return engine::readFile(p).value_or(std::string()); }

struct HttpTest : ::testing::Test {
  HttpTestServer server;
  Http http{testSettings()};
  fs::path dir;

  HttpTest() {
    dir = fs::temp_directory_path() /
          ("net_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~HttpTest() override {
    forceReachability(std::nullopt);
    fs::remove_all(dir);
  }

  // Polls like the frame loop does until the request ends; the bound only keeps a broken
  // build from hanging the test run.
  void finish(const HttpRequestRef& r) {
    for (int i = 0; i < 60'000 && !r->done(); ++i) {
      http.poll();
      if (!r->done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->done()) << r->url();
  }

  // Polls until the server has seen this many requests for the path.
  void untilHits(const std::string& path, int n) {
    for (int i = 0; i < 60'000 && server.hits(path) < n; ++i) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(server.hits(path), n);
  }

  std::vector<fs::path> filesInDir() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
  }
};

std::string pngBytes(const fs::path& scratch, int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 200);
  EXPECT_TRUE(writePng(scratch, w, h, rgba));
  return readText(scratch);
}

}  // namespace

TEST_F(HttpTest, HttpsVerifiesThePeer) {
  const fs::path fixtures = TRAINSIM_NET_FIXTURES;
  HttpTestServer tls(HttpTestServer::Tls{fixtures / "loopback.crt", fixtures / "loopback.key"});
  tls.serve("/doc.xml", "<games/>");
  // The self-signed certificate is refused against the system store and accepted when
  // it is the trusted bundle.
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "unknown issuer");
    HttpSettings s = testSettings();
    if (trusted) s.caBundle = (fixtures / "loopback.crt").string();
    http.setSettings(s);
    auto r = http.getText(tls.url("/doc.xml"));
    finish(r);
    EXPECT_EQ(r->ok(), trusted) << r->errorText();
    EXPECT_EQ(r->text(), trusted ? "<games/>" : "");
  }
}

TEST_F(HttpTest, FetchesTextBytesAndPictures) {
  server.serve("/doc.xml", "<games><a/></games>", "text/xml");
  server.serve("/video.mp4", std::string("\0\1\2\3", 4), "video/mp4");
  server.serve("/pic.png", pngBytes(dir / "p.png", 4, 2), "image/png");
  server.serve("/pic.jpg", picture_samples::busyJpeg(64, 32, true), "image/jpeg");

  auto text = http.getText(server.url("/doc.xml"));
  auto bytes = http.getBytes(server.url("/video.mp4"));
  auto pic = http.getPicture(server.url("/pic.png"));
  auto jpeg = http.getPicture(server.url("/pic.jpg"));
  for (const auto& r : {text, bytes, pic, jpeg}) {
    finish(r);
    EXPECT_TRUE(r->ok()) << r->url() << ": " << r->errorText();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->finalUrl(), r->url());
  }
  EXPECT_EQ(text->text(), "<games><a/></games>");
  ASSERT_EQ(bytes->bytes().size(), 4u);
  EXPECT_EQ(bytes->bytes()[3], 3);
  ASSERT_TRUE(pic->texture());
  EXPECT_EQ(pic->texture()->width, 4);
  EXPECT_EQ(pic->texture()->height, 2);
  ASSERT_TRUE(jpeg->texture());
  EXPECT_EQ(jpeg->texture()->width, 64);
  EXPECT_EQ(jpeg->texture()->height, 32);
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, FailuresEndAsErrorsWithOneLogLine) {
  struct Case {
    const char* name;
    std::function<void(HttpTestServer&)> setup;
    RequestKind kind;
    HttpError error;
    long status;
    std::function<void(HttpSettings&)> tweak = {};
  };
  const std::string big(6u << 20, 'x');  // well over the 2 MiB document cap
  const std::vector<Case> cases = {
      {"not found", [](auto& s) { s.status("/c", 404, "gone"); }, RequestKind::Document, HttpError::Status, 404},
      {"server error", [](auto& s) { s.status("/c", 500); }, RequestKind::Document, HttpError::Status, 500},
      {"never answers", [](auto& s) { s.hang("/c"); }, RequestKind::Document, HttpError::Timeout, 0,
       [](HttpSettings& st) { st.documentTimeout = std::chrono::milliseconds(300); }},
      {"truncated body", [](auto& s) { s.truncated("/c", "only this", 5000); }, RequestKind::Video,
       HttpError::Truncated, 200},
      {"over the cap by length", [&](auto& s) { s.serve("/c", big); }, RequestKind::Document,
       HttpError::TooLarge, 200},
      {"over the cap while counting", [&](auto& s) { s.chunked("/c", big); }, RequestKind::Document,
       HttpError::TooLarge, 200},
      {"redirects past the limit",
       [](auto& s) {
         for (int i = 0; i < 6; ++i) s.redirect(i == 0 ? "/c" : "/r" + std::to_string(i), "/r" + std::to_string(i + 1));
         s.serve("/r6", "end");
       },
       RequestKind::Document, HttpError::Network, 302},
      {"redirect to another scheme", [](auto& s) { s.redirect("/c", "ftp://127.0.0.1/x"); },
       RequestKind::Document, HttpError::BadUrl, 302},
      {"not a picture", [](auto& s) { s.serve("/c", "<html>", "image/png"); }, RequestKind::Picture,
       HttpError::BadPicture, 200},
      // Formats other than PNG and JPEG never reach a decoder.
      {"16-bit PNM", [](auto& s) { s.serve("/c", std::string("P6\n2 2\n65535\n") + std::string(24, '\xff'), "image/png"); },
       RequestKind::Picture, HttpError::BadPicture, 200},
      {"PNG signature, broken inside", [](auto& s) { s.serve("/c", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", "image/png"); },
       RequestKind::Picture, HttpError::BadPicture, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpSettings settings = testSettings();
    if (c.tweak) c.tweak(settings);
    http.setSettings(settings);
    c.setup(server);
    LogCapture log;
    const std::string url = server.url("/c");
    auto r = c.kind == RequestKind::Picture ? http.getPicture(url) : http.getBytes(url, c.kind);
    finish(r);
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(toString(r->error()), toString(c.error)) << r->errorText();
    EXPECT_EQ(r->status(), c.status);
    EXPECT_FALSE(r->errorText().empty());
    EXPECT_FALSE(r->texture());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(url), std::string::npos) << log.lines()[0];
    server.remove("/c");
  }
}

TEST_F(HttpTest, FollowsRedirectsWithinTheLimit) {
  for (int i = 1; i <= 5; ++i) server.redirect("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
  server.serve("/r6", "arrived");
  auto r = http.getText(server.url("/r1"));
  finish(r);
  ASSERT_TRUE(r->ok()) << r->errorText();
  EXPECT_EQ(r->text(), "arrived");
  EXPECT_EQ(r->finalUrl(), server.url("/r6"));
}

TEST_F(HttpTest, RefusesOtherSchemesBeforeAnyTraffic) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a.xml", "javascript:alert(1)", "", "/relative.xml",
                          "httpx://127.0.0.1/a"}) {
    SCOPED_TRACE(url);
    LogCapture log;
    auto r = http.download(url, dir / "v.MP4");
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), HttpError::BadUrl);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  auto upper = http.getText("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/x");
  EXPECT_FALSE(upper->done());  // the scheme is not case-sensitive
  EXPECT_EQ(server.totalHits(), 0);
  EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpTest, DownloadRenamesIntoPlaceOnlyWhenComplete) {
  const fs::path target = dir / "clip.MP4";
  server.serve("/ok.mp4", "full video", "video/mp4");
  auto ok = http.download(server.url("/ok.mp4"), target);
  finish(ok);
  ASSERT_TRUE(ok->ok()) << ok->errorText();
  EXPECT_EQ(readText(target), "full video");
  EXPECT_EQ(ok->file(), target);
  EXPECT_TRUE(ok->text().empty());
  EXPECT_EQ(filesInDir(), std::vector<fs::path>{"clip.MP4"});

  // A failed download leaves no partial file and the earlier complete file as it was.
  server.truncated("/cut.mp4", "half a vid", 1000);
  server.status("/missing.mp4", 404, "missing page");
  server.chunked("/huge.mp4", std::string(64 * 1024, 'v'));
  HttpSettings small = testSettings();
  small.maxVideoBytes = 1000;
  http.setSettings(small);
  for (const char* path : {"/cut.mp4", "/missing.mp4", "/huge.mp4"}) {
    SCOPED_TRACE(path);
    auto r = http.download(server.url(path), target);
    finish(r);
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(readText(target), "full video");
    EXPECT_EQ(filesInDir(), std::vector<fs::path>{"clip.MP4"});
  }

  auto noFolder = http.download(server.url("/ok.mp4"), dir / "absent" / "clip.MP4");
  finish(noFolder);
  EXPECT_EQ(noFolder->error(), HttpError::File);
}

TEST_F(HttpTest, ForcedReachability) {
  forceReachability(true);
  EXPECT_EQ(internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

  forceReachability(false);
  EXPECT_EQ(internetReachability(), NetworkReachability::NotReachable);
  server.serve("/doc.xml", "<games/>");
  LogCapture log;
  auto r = http.getText(server.url("/doc.xml"));
  EXPECT_TRUE(r->done());  // at once, without a frame
  EXPECT_EQ(r->error(), HttpError::NoNetwork);
  EXPECT_TRUE(log.contains("/doc.xml"));

  forceReachability(std::nullopt);
  EXPECT_EQ(internetReachability(), probeReachability());
  auto again = http.getText(server.url("/doc.xml"));
  finish(again);
  EXPECT_TRUE(again->ok());
  EXPECT_EQ(server.hits("/doc.xml"), 1);
}

TEST_F(HttpTest, FramesRunWhileTheServerHoldsTheRequest) {
  Engine engine;
  Http& module = installHttp(engine, testSettings());
  EXPECT_EQ(httpOrNull(), &module);
  server.hang("/silent.xml");
  auto r = module.getText(server.url("/silent.xml"));
  while (server.hits("/silent.xml") == 0) {
    engine.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The server now sits on the request; frames keep returning.
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
  EXPECT_FALSE(r->done());
  EXPECT_EQ(module.inFlight(), 1u);
}

namespace {
class Fetcher : public Component {
 public:
  std::string url;
  std::string got;
  int resumedAtFrame = -1;
  void start() override { startRoutine(fetch()); }
  Routine fetch() {
    auto req = httpOrNull()->getText(url);
    co_await untilDone(req);
    got = req->ok() ? req->text() : "error";
  }
};
}  // namespace

TEST_F(HttpTest, RoutineResumesWhenItsRequestEnds) {
  Engine engine;
  installHttp(engine, testSettings());
  server.delay("/late.xml", std::chrono::milliseconds(50), "late");
  auto& f = engine.scenes().activeScene().createObject("f").addComponent<Fetcher>();
  f.url = server.url("/late.xml");
  for (int i = 0; i < 60'000 && f.got.empty(); ++i) {
    engine.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(f.got, "late");
}

TEST_F(HttpTest, CancelledDroppedAndOrphanedRequestsEndSafely) {
  server.hang("/a");
  server.hang("/b");
  server.hang("/dl");

  auto kept = http.getText(server.url("/a"));
  http.getText(server.url("/b"));  // handle dropped at once
  auto dl = http.download(server.url("/dl"), dir / "v.MP4");
  untilHits("/dl", 1);
  EXPECT_EQ(http.inFlight(), 2u);  // the dropped one went at the first poll

  dl->cancel();
  EXPECT_EQ(dl->error(), HttpError::Cancelled);
  http.poll();
  EXPECT_EQ(http.inFlight(), 1u);
  EXPECT_TRUE(filesInDir().empty());  // no partial file left behind

  // The handle outlives its module.
  {
    Http shortLived(testSettings());
    auto orphan = shortLived.download(server.url("/dl"), dir / "w.MP4");
    shortLived.poll();
    kept = std::move(orphan);
  }
  EXPECT_TRUE(kept->done());
  EXPECT_EQ(kept->error(), HttpError::Cancelled);
  kept->cancel();
  EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpTest, RequestsOverTheInFlightCapWaitTheirTurn) {
  HttpSettings s = testSettings();
  s.maxInFlight = 2;
  http.setSettings(s);
  server.hang("/h1");
  server.hang("/h2");
  server.serve("/next", "third");
  auto a = http.getText(server.url("/h1"));
  auto b = http.getText(server.url("/h2"));
  auto c = http.getText(server.url("/next"));
  EXPECT_EQ(http.waiting(), 1u);
  untilHits("/h2", 1);
  for (int i = 0; i < 20; ++i) http.poll();
  EXPECT_EQ(server.hits("/next"), 0);
  a->cancel();
  finish(c);
  EXPECT_TRUE(c->ok());
  EXPECT_EQ(c->text(), "third");
}

TEST(RedactUrl, DropsCredentialsAndControlCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:secret@host.example/a?b=c", "https://host.example/a?b=c"},
      {"http://token@host:8080/p", "http://host:8080/p"},
      {"http://host/path@not-credentials", "http://host/path@not-credentials"},
      {"http://host/a\nforged line", "http://host/a?forged line"},
      {"no scheme at all", "no scheme at all"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactUrl(in), out);
  EXPECT_LE(redactUrl("http://h/" + std::string(5000, 'a')).size(), 310u);
}

TEST_F(HttpTest, LogLineNeverCarriesCredentials) {
  LogCapture log;
  auto r = http.getText("http://player:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/missing");
  finish(r);
  EXPECT_EQ(r->error(), HttpError::Status);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("hunter2"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("/missing"), std::string::npos);
}
