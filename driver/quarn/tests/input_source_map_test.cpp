// Input source maps: the option text, inline data URLs, map files named by the
// last sourceMappingURL comment or next to the input, and the failures that
// only leave a log event.
#include "quarn/driver/input_source_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include "quarn/common/base64.h"
#include "quarn/common/trace.h"
#include "support.h"

namespace quarn::driver {
namespace {

using testing::compile;
using testing::TempTree;

const char kMap[] = R"({"version":3,"sources":["orig.ts"],"names":[],"mappings":"AAAA"})";
const char kOtherMap[] = R"({"version":3,"sources":["other.ts"],"names":[],"mappings":"AAAA"})";

class Events final : public TraceSubscriber {
 public:
  Events() { set_trace_subscriber(this, TraceLevel::Warn); }
  ~Events() override { set_trace_subscriber(nullptr, TraceLevel::Off); }
  void event(const TraceEvent& e) override { messages.emplace_back(e.message); }
  std::vector<std::string> messages;
};

std::string data_url(std::string_view json) {
  std::string out = "sourceMappingURL=data:application/json;base64,";
  base64_encode(out, json);
  return out;
}

struct Input {
  Globals globals;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard guard{GLOBALS.enter(globals)};
  SourceMap cm;
  SourceFilePtr fm;
  explicit Input(FileName name) {
    fm = cm.new_source_file(std::make_shared<const FileName>(std::move(name)), "x;\n");
  }
};

CommentList comments(std::initializer_list<std::string> texts) {
  CommentList out;
  for (const std::string& t : texts) out.push_back({CommentKind::Line, {}, Atom(t)});
  return out;
}

options::InputSourceMap setting(const char* text) {
  if (std::string_view(text) == "true") return {{true, true, {}}};
  if (std::string_view(text) == "false") return {{true, false, {}}};
  return {{false, false, text}};
}

// The first source of the map that was read, or "none".
std::string source_of(const Result<std::optional<SourceMapDoc>, Error>& r) {
  if (!r.is_ok()) return "error: " + r.error().message;
  if (!r.value()) return "none";
  return r.value()->map.sources.at(0);
}

TEST(InputSourceMap, OptionTextAndInlineUrls) {
  Input in(FileName::anon());
  Events events;
  auto url = comments({data_url(kOtherMap)});
  EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting("false"), url)), "none");
  // The option's map is used whatever the comments say.
  EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting(kMap), url)), "orig.ts");
  for (const char* bad : {"", "not json", R"({"sections": []})", R"({"mappings": "!"})"}) {
    auto r = read_input_source_map(*in.fm, setting(bad), {});
    EXPECT_EQ(source_of(r), "error: failed to read input source map from user-provided sourcemap")
        << bad;
  }
  EXPECT_EQ(
      read_input_source_map(*in.fm, setting(R"({"sections": []})"), {}).error().cause->message,
      "encountered incompatible sourcemap format");
  // Inline maps work for any file name, with true and "inline" alike.
  for (const char* s : {"true", "inline"})
    EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting(s), url)), "other.ts");
  // The last comment with the marker wins, and in it the last marker.
  auto two =
      comments({data_url(kMap), "#  " + data_url(kMap) + " " + data_url(kOtherMap), "unrelated"});
  EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting("true"), two)), "other.ts");
  EXPECT_TRUE(events.messages.empty());
}

TEST(InputSourceMap, BrokenInlineUrlsOnlyLog) {
  Input in(FileName::anon());
  struct Case {
    std::string comment;
    const char* logged;
  } cases[] = {
      {"sourceMappingURL=data:application/json,%7B%7D",
       "failed to read input source map: failed to parse inline source map: not base64: "},
      {"sourceMappingURL=data:application/json;base64,@@@@",
       "failed to read input source map: failed to decode base64-encoded source map"},
      {"sourceMappingURL=data:application/json;base64,e30",  // "{}" without padding
       "failed to read input source map: failed to decode base64-encoded source map"},
      {data_url("{\"version\":3}"),
       "failed to read input source map: failed to read input source map from inlined base64 "
       "encoded string"},
  };
  for (const Case& c : cases) {
    Events events;
    EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting("true"), comments({c.comment}))),
              "none");
    ASSERT_EQ(events.messages.size(), 1u) << c.comment;
    EXPECT_EQ(events.messages[0].substr(0, std::string_view(c.logged).size()), c.logged);
  }
}

TEST(InputSourceMap, MapFilesNextToTheInput) {
  TempTree t;
  std::string file = t.write("dist/a.js", "x;\n");
  Input in(FileName::real(file));
  auto read = [&](CommentList c) {
    return source_of(read_input_source_map(*in.fm, setting("true"), c));
  };
  {
    Events events;
    EXPECT_EQ(read({}), "none");  // no comment and no a.js.map: nothing, silently
    EXPECT_TRUE(events.messages.empty());
  }
  t.write("dist/a.js.map", kMap);
  t.write("dist/maps/named.map", kOtherMap);
  EXPECT_EQ(read({}), "orig.ts");
  EXPECT_EQ(read(comments({"# sourceMappingURL=maps/named.map  "})), "other.ts");
  EXPECT_EQ(read(comments({"# sourceMappingURL=./maps/../maps/named.map"})), "other.ts");
  // A named file that is missing falls back to the appended ".map".
  EXPECT_EQ(read(comments({"# sourceMappingURL=missing.map"})), "orig.ts");

  ::unlink(t.path("dist/a.js.map").c_str());
  Events events;
  EXPECT_EQ(read(comments({"# sourceMappingURL=missing.map"})), "none");
  ASSERT_EQ(events.messages.size(), 1u);
  EXPECT_EQ(events.messages[0],
            "failed to read input source map: failed to find input source map "
            "file \"missing.map\" in \"" +
                file + "\" file as either \"" + t.path("dist/missing.map") +
                "\" or with appended .map");

  // A name too long to be made on the stack is found all the same.
  std::string deep = "dist/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/" +
                     std::string(150, 'f') + "/b.js";
  Input long_in(FileName::real(t.write(deep, "x;\n")));
  EXPECT_EQ(source_of(read_input_source_map(*long_in.fm, setting("true"), {})), "none");
  t.write(deep + ".map", kMap);
  EXPECT_EQ(source_of(read_input_source_map(*long_in.fm, setting("true"), {})), "orig.ts");

  t.write("dist/broken.map", "{not json");
  events.messages.clear();
  EXPECT_EQ(read(comments({"# sourceMappingURL=broken.map"})), "none");
  ASSERT_EQ(events.messages.size(), 1u);
  EXPECT_EQ(events.messages[0],
            "failed to read input source map: failed to read input source map\n" +
                std::string(32, ' ') + "from file at " + t.path("dist/broken.map"));
}

TEST(InputSourceMap, MapFilesComeFromTheInputDirectoryOrTheWorkingDirectory) {
  TempTree t;
  std::string file = t.write("app/dist/js/a.js", "x;\n");
  t.write("app/dist/maps/a.js.map", kOtherMap);
  t.write("app/secret.map", kOtherMap);
  t.write("elsewhere/linked.map", kOtherMap);
  t.write("app/dist/js/inside.map", kMap);
  ::symlink(t.path("elsewhere/linked.map").c_str(), t.path("app/dist/js/link.map").c_str());
  ::symlink(t.path("elsewhere").c_str(), t.path("app/dist/js/linkdir").c_str());
  ::symlink("/dev/zero", t.path("app/dist/js/zero.map").c_str());
  ::mkfifo(t.path("app/dist/js/fifo.map").c_str(), 0600);
  Input in(FileName::real(file));
  const std::string app = t.path("app");
  const std::string refused = "input source map file \"";
  struct Row {
    std::string url;
    std::string cwd;
    const char* source;
    std::string logged;  // the start of the one event, or nothing
  } rows[] = {
      {"inside.map", "", "orig.ts", ""},
      {"inside.map", app, "orig.ts", ""},
      // The dist/js + dist/maps layout: inside the working directory.
      {"../maps/a.js.map", app, "other.ts", ""},
      {t.path("app/dist/maps/a.js.map"), app, "other.ts", ""},
      {"../../secret.map", app, "other.ts", ""},
      {"./../../secret.map", app, "other.ts", ""},
      // Outside both: refused, and the event says why (not "failed to find").
      {"../maps/a.js.map", "", "none", refused + t.path("app/dist/js/../maps/a.js.map")},
      {"../../secret.map", t.path("app/dist"), "none", refused},
      {t.path("app/secret.map"), "", "none", refused},
      {"link.map", app, "none", refused + t.path("app/dist/js/link.map")},
      {"linkdir/linked.map", app, "none", refused},
      {"/etc/hostname", "/", "none", refused},
      // Only regular files are read, and none waits for a writer.
      {"zero.map", app, "none", refused},
      {"fifo.map", app, "none",
       "failed to read input source map: failed to read input source map file at " +
           t.path("app/dist/js/fifo.map")},
      {"missing.map", app, "none", "failed to read input source map: failed to find"},
  };
  for (const Row& row : rows) {
    Events events;
    auto r = read_input_source_map(*in.fm, setting("true"),
                                   comments({"# sourceMappingURL=" + row.url}), row.cwd);
    EXPECT_EQ(source_of(r), row.source) << row.url << " in " << row.cwd;
    if (row.logged.empty()) {
      EXPECT_TRUE(events.messages.empty()) << row.url;
      continue;
    }
    ASSERT_EQ(events.messages.size(), 1u) << row.url;
    EXPECT_EQ(events.messages[0].substr(0, row.logged.size()), row.logged) << row.url;
  }
  // The appended ".map" is checked the same way: a link out of the tree is
  // refused, with or without a comment.
  ::symlink(t.path("elsewhere/linked.map").c_str(), t.path("app/dist/js/a.js.map").c_str());
  for (CommentList c : {CommentList{}, comments({"# sourceMappingURL=missing.map"})}) {
    Events events;
    EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting("true"), c, app)), "none");
    ASSERT_EQ(events.messages.size(), 1u);
    EXPECT_EQ(events.messages[0].substr(0, refused.size() + file.size() + 5),
              refused + file + ".map\"");
    EXPECT_NE(events.messages[0].find("outside the input's directory"), std::string::npos);
  }
  ::unlink(t.path("app/dist/js/a.js.map").c_str());
  ::symlink("/dev/zero", t.path("app/dist/js/a.js.map").c_str());
  EXPECT_EQ(source_of(read_input_source_map(*in.fm, setting("true"), {}, app)), "none");
}

TEST(InputSourceMap, TheRoadReadsItOnlyWithOutputMaps) {
  TempTree t;
  std::string code = "let a = 1;\n//# sourceMappingURL=missing.map\n";
  std::string file = t.write("a.js", code);
  {
    Events events;
    auto out = compile(code, file, R"({"quarnrc": false})");
    ASSERT_TRUE(out.output) << out.error_chain;
    EXPECT_TRUE(events.messages.empty());
  }
  {
    Events events;
    auto out = compile(code, file, R"({"quarnrc": false, "sourceMaps": true})");
    ASSERT_TRUE(out.output) << out.error_chain;
    EXPECT_EQ(events.messages.size(), 1u);
  }
  // With the map next to the file, the output map points into its sources.
  t.write("a.js.map", kMap);
  auto out = compile(code, file, R"({"quarnrc": false, "sourceMaps": true})");
  ASSERT_TRUE(out.output && out.output->map);
  EXPECT_NE(out.output->map->find("\"sources\":[\"orig.ts\"]"), std::string::npos)
      << *out.output->map;
  // Sources content comes from the input map (which has none), not from the compiled file.
  EXPECT_EQ(out.output->map->find("sourcesContent"), std::string::npos) << *out.output->map;
  auto bad =
      compile(code, file, R"({"quarnrc": false, "sourceMaps": true, "inputSourceMap": "{"})");
  EXPECT_EQ(bad.error, "failed to read input source map from user-provided sourcemap");
}

}  // namespace
}  // namespace quarn::driver
