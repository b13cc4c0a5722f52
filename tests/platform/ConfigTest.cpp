// The game's settings file: text values under known keys, addresses checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Config.h"
#include "platform/Content.h"
#include "platform/Services.h"

using namespace rf;
namespace fs = std::filesystem;

namespace {
// Gives each test its own Services and a new temporary folder, so no settings or files carry over.
struct ConfigTest : ::testing::Test {
    Services run;
    fs::path file;
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X's, so the template has to be a
        // modifiable string.
        std::string t = (fs::temp_directory_path() / "ringfall-config-XXXXXX").string();
        file = fs::path(mkdtemp(t.data())) / "config.json";
    }
    void TearDown() override { fs::remove_all(file.parent_path()); }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before Load reads it.
    void Write(const std::string& text) { std::ofstream(file) << text; }
};
}  // namespace

TEST_F(ConfigTest, ReadsTheSettingsAndLeavesOutWhatIsNotThere) {
    Write(R"({"store_page": "https://play.example/ringfall", "remote_settings_url": ""})");
    Config::Load(run, file.string());
    EXPECT_EQ(Config::Get(run, Config::kStorePage), "https://play.example/ringfall");
    EXPECT_EQ(Config::Get(run, Config::kRemoteSettingsUrl), "");
    EXPECT_EQ(Config::Get(run, Config::kSocialPage), "");
    // This load follows a good one on the same Services, so it also shows that a load replaces
    // earlier settings and doesn't merge with them.
    Config::Load(run, (file.parent_path() / "missing.json").string());
    EXPECT_EQ(Config::Get(run, Config::kStorePage), "") << "a missing file: nothing set";
}

TEST_F(ConfigTest, ABadFileIsAnErrorNamingTheKeyAndKeepsNothing) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "malformed JSON"},
        {"[]", "expected a JSON object of settings"},
        {R"({"store_pgae": "https://a.io/"})", "unknown setting \"store_pgae\""},
        {R"({"store_page": 5})", "store_page: expected a text value"},
        {R"J({"social_page": "javascript:alert(1)"})J", "social_page: not a web address"},
        {R"({"store_page": "https://a.io/", "remote_settings_url": "ftp://a.io/s.json"})",
         "remote_settings_url: not a web address"},
        {R"({"store_page": 1e3080})", "malformed JSON: number overflow parsing \"1e3080\""},
        {R"({"\u001b[2J": ""})", "unknown setting \"\\x1b[2J\""},
    };
    for (const auto& c : cases) {
        // Gives the failing load something to clear. The case with a good store_page before a bad
        // remote_settings_url shows that keys read before the error are dropped too.
        Config::Set(run, Config::kStorePage, "https://before.io/");
        Write(c.text);
        try {
            Config::Load(run, file.string());
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Content::Error& e) {
            std::string msg = e.what();
            // rfind with position 0 matches at the start alone, so the message must begin with the
            // file's path.
            EXPECT_EQ(msg.rfind(file.string() + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.error), std::string::npos) << msg;
        }
        EXPECT_EQ(Config::Get(run, Config::kStorePage), "") << "nothing kept from " << c.text;
    }
    // The first bracket is at column 16, after 15 characters of key and punctuation. The enclosing
    // object is level 1, so the 128th bracket opens level 129, at column 16 + 127 = 143.
    Write("{\"store_page\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    try {
        Config::Load(run, file.string());
        ADD_FAILURE() << "no error for a deep file";
    } catch (const Content::Error& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "line 1, column 143: arrays and objects nested deeper than 128"),
                  std::string::npos)
            << e.what();
    }
}
