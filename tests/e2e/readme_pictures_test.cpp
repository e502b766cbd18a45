// The README's pictures are what pagepng draws from today's screens: each
// picture the README shows is drawn again into a scratch folder and compared
// with the committed one pixel by pixel (not byte by byte, so that another
// zlib's compression of the same picture still matches).
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/varfile_fixture.h"

namespace {

const std::string g_pagepng = ZEVO_BINARY_DIR "/tools/pagepng/pagepng";
const std::string g_source = ZEVO_SOURCE_DIR;

// The pictures the README names, "docs/screens/NAME.png" -> NAME.png.
std::set<std::string> readme_pictures() {
    std::ifstream in(g_source + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    std::set<std::string> names;
    const std::regex picture("docs/screens/([a-z0-9_-]+\\.png)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), picture), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

struct Pixels {
    std::string error;   // empty when read
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Pixels read_rgb(const std::string& path) {
    Pixels p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        p.error = path + ": " + image.message;
        return p;
    }
    image.format = PNG_FORMAT_RGB;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p.error = path + ": " + image.message;
    png_image_free(&image);
    return p;
}

TEST(ReadmePictures, EachIsWhatPagepngDrawsToday) {
    std::set<std::string> names = readme_pictures();
    ASSERT_FALSE(names.empty()) << "the README names no docs/screens picture";
    FxDir dir;
    int status = std::system((g_pagepng + " '" + dir.path() + "/drawn' > /dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << g_pagepng << " failed";
    const std::string redraw = "; draw them again with build/release/tools/pagepng/pagepng docs/screens";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Pixels committed = read_rgb(g_source + "/docs/screens/" + name);
        Pixels drawn = read_rgb(dir.path() + "/drawn/" + name);
        ASSERT_EQ(committed.error, "");
        ASSERT_EQ(drawn.error, "") << "pagepng draws no " << name;
        ASSERT_EQ(committed.width, drawn.width);
        ASSERT_EQ(committed.height, drawn.height);
        size_t differ = 0;
        while (differ < drawn.rgb.size() && committed.rgb[differ] == drawn.rgb[differ]) ++differ;
        EXPECT_TRUE(differ == drawn.rgb.size())
            << "docs/screens/" << name << " differs from today's screen first at pixel (" << differ / 3 % drawn.width
            << ", " << differ / 3 / drawn.width << ")" << redraw;
    }
}

}  // namespace
