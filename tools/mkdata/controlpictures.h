#pragma once
#include <string>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/theme/controls.h"

class fio_archivenames;
class fio_resnode;
class gui_window;
class spr_manager;

// The theme's pictures of the skinned controls, put where the program reads them: into the
// controls of a screen's window pack, or into a skin with the resource nodes that name them.

// A fancy button, check box, slider or scroll bar built for a window pack gets the pictures of
// its kind at its size: they are drawn into the scratch folder, loaded into the control (so
// its record names them) and named once each for the pack, however many controls share them.
// A fancy button's caption is centred in the default font. Icon lists and list boxes get the
// pictures of the skins' scroll bars for the bars they hold. The control is left as loading it
// back would leave it. Other controls are untouched. False with a message when the control is
// too small for its pictures.
bool dress_control(gui_window& control, spr_manager& sprites, const std::string& scratch, fio_archivenames& names,
                   std::string& error);

// The control skin packs (the forms the controls' loadskin reads).
mtools::ArchiveWriter button_pack(const theme::ButtonPictures& pictures);
mtools::ArchiveWriter checkbox_container(const theme::ButtonPictures& on, const theme::ButtonPictures& off);
mtools::ArchiveWriter slider_pack(const theme::SliderPictures& pictures);
mtools::ArchiveWriter scrollbar_container(const theme::ScrollbarPictures& pictures);

// A scroll bar in a skin: its twelve pictures as entries of the skin archive named from the
// prefix, and under the node the child nodes "Top/Left Button", "Bot/Right Button" and
// "Slider" with the keys that name them.
void add_skin_scrollbar(mtools::ArchiveWriter& skin, fio_resnode& node, const std::string& prefix,
                        const theme::ScrollbarPictures& pictures);
// Both scroll bars a skin holds, "Misc. Resources\Vert Scrollbars" and "...\Horz Scrollbars",
// in the skin's look.
void add_skin_scrollbars(mtools::ArchiveWriter& skin, fio_resnode& root, theme::SkinStyle style);
