#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/lib/style_writer.h"
#include "tools/mkdata/theme/windowstyles.h"

struct MkContext;

// The window styles of the title archive. Screens name them as "~\NAME", so every dialog of
// one kind shares one style pack.
struct TitleStyle {
    const char* name; // the entry of the title archive
    theme::WindowLook look;
    int border;
};
const std::vector<TitleStyle>& title_styles();
// The style of that name ("dialog.win"), or null.
const TitleStyle* find_title_style(const std::string& name);
mtools::StyleWriter draw_title_style(const TitleStyle& style);

// Adds every title style to the title archive, and after the archive is written checks that
// the window system reads each back with the pieces and frame it was drawn with.
class StyleBuild {
public:
    explicit StyleBuild(MkContext& ctx) : ctx_(ctx) {}
    void add(mtools::ArchiveWriter& title);
    void verify(const std::string& titlepath);

private:
    MkContext& ctx_;
    std::vector<std::pair<TitleStyle, mtools::StyleWriter>> written_;
};
