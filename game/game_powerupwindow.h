#pragma once
#include <memory>
#include "game/game_powerupiconlist.h"
#include "game/game_powerupshop.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_labeltext.h"

class game_grid;
class game_powerup;

// A grid's shop. The icon page offers the powerups, with the name and description of the one
// selected above the list; the options page sets a purchase's target grid, placement, delay and
// column. The grid's shop player drives it with the controls (through game_powerupshop), the
// mouse by dragging an icon onto a grid window.
class game_powerupwindow : public gui_fancywindow, public game_powerupshop {
public:
    // The option rows, in their order on the page.
    enum optionrow { row_target = 0, row_embedded = 1, row_timer = 2, row_position = 3, rows = 4 };
    // The labels: captions, then the values of the option rows.
    enum caption {
        cap_name,
        cap_description,
        cap_target,
        cap_timer,
        cap_embedded,
        cap_position,
        cap_options,
        captions
    };
    static constexpr int maxtimer = 120;
    static constexpr int timerstep = 5;
    static constexpr int framemargin = 10;
    static constexpr int margin = 5;
    static constexpr int labelgap = 2;
    // Between a caption and the value beside it, so that the two read apart.
    static constexpr int captiongap = 6;
    static constexpr int tallenough = 150; // the icon page shows its labels from this height

    explicit game_powerupwindow(game_grid* grid);
    ~game_powerupwindow() override;

    int init() override;
    int wm_paint(int x, int y) override;
    int layout() override;
    // A selection made in the icon list: its name and description.
    int oncommand(gui_window* sender, int code, int data) override;
    // The page's texts anew, the current option row highlighted.
    virtual void refresh();
    // The kind's description on the icon page, on the lines its label holds (none: -1).
    void setdescription(int kind);

    gui_window_labeltext& getcaption(int i) { return captions_[i < 0 || i >= captions ? 0 : i]; }
    gui_window_labeltext& getvalue(int row) { return values_[row < 0 || row >= rows ? 0 : row]; }
    // The end of the options page's caption, on a line of its own where the caption is narrow.
    gui_window_labeltext& getcaptiontail() { return captiontail_; }
    game_powerupiconlist& geticonlist() { return icons_; }
    gui_window_frame& geticonframe() { return frame_; }
    int getrow() const { return row_; }
    int getselectedkindchosen() const { return kind_; }
    // The icon list counts the grid's inventory (count mode) or shows its prices.
    void setinventorymode(int mode);

    // game_powerupshop
    int getpage() const override { return page_; }
    void moveselection(int by) override;
    int getrowlength() const override;
    int getselectedkind() const override { return icons_.getselectedkind(); }
    void setselection(int index) override;
    void choose(int kind) override;
    void rowup() override;
    void rowdown() override;
    void decrease() override;
    void increase() override;
    game_powerup* getprepared() override { return prepared_.get(); }
    int gettarget() const override { return target_; }
    void settarget(int target) override;
    int getplacement() const override { return placement_; }
    int getcolumn() const override { return column_; }
    void setcolumn(int column) override;
    // The delay the purchase gets: 0 for a powerup that allows none.
    int gettimer() const override;
    int getstoredtimer() const { return timer_; }
    void dropprepared() override;
    void setpage(int page) override;
    void inventorychanged() override;
    void gridended() override;
    int loadstyle(fio_file* pack) override;
    void setskin(const game_shopskin& skin) override;
    void releaseskin() override;
    // The grid the target index names; the window's own when it names none.
    game_grid* targetgrid() const;

private:
    // The most lines a powerup's description takes at that width.
    int descriptionlines(int width);
    // Position shows only for a powerup placed on top of a column.
    bool isrowshown(int row) const;
    // The option row moved by one, over the rows shown.
    void steprow(int by);
    int countgrids() const;
    void limitcolumn();
    void takeoffall();
    void layouticons();
    void layoutoptions();
    // The target grid's team name in its value, as much of it as the value's width shows.
    void showtarget();

    int32_t page_ = page_icons;
    int32_t kind_ = 0;
    int32_t row_ = row_target;
    std::unique_ptr<game_powerup> prepared_;
    int32_t target_ = 0;
    int32_t timer_ = 0;
    int32_t placement_ = 0;
    int32_t column_ = 0;
    gui_window_labeltext captions_[captions];
    gui_window_labeltext values_[rows];
    gui_window_labeltext captiontail_;
    gui_window_frame frame_;
    game_powerupiconlist icons_;
    game_grid* grid_;
};
