/*
 * Works out a player's statistics from the stored games and puts them into four labels. show()
 * reads the file named by setplayerfilename() into m_record, compute() goes through the results
 * once, and the same record is then passed on to the all-games dialog. The name therefore has to
 * be set before show().
 */
#include "frontend/title_statsdlg.h"

#include "frontend/title_dialogs.h"
#include "gui/gui_types.h"

int title_statsdlg::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_statsdlg");
    m_allgames.init();
    return rc;
}

title_playerstats title_statsdlg::compute(const game_playerfile& record) {
    title_playerstats s;
    for (const auto& result : record.results) {
        if (!result) continue;
        const game_gameresult& r = *result;
        ++s.games;
        s.totalscore += float(r.score);
        if (r.score > s.highscore) s.highscore = r.score, s.highscoredate = r.date;
        // Hours decide first, then minutes, then seconds: 1:00:05 beats 0:59:59. The >= on the
        // seconds lets a later game of equal length take over, and also lets a game of 0:00:00 set
        // the date when nothing longer came before it.
        const bool longer = r.hours > s.hours || (r.hours == s.hours && r.minutes > s.minutes) ||
                            (r.hours == s.hours && r.minutes == s.minutes && r.seconds >= s.seconds);
        if (longer) s.hours = r.hours, s.minutes = r.minutes, s.seconds = r.seconds, s.longestdate = r.date;
    }
    // With no games the division is skipped and the average is 0.
    s.average = s.games > 0 ? s.totalscore / float(s.games) : 0.0f;
    return s;
}

void title_statsdlg::setlabel(const char* name, const uti_string& text) {
    if (gui_window* label = getchild(name)) {
        label->settext(text);
        label->setdirty(gui_repaintframes);
    }
}

int title_statsdlg::show() {
    // A file that does not load leaves the record empty: no games.
    m_record.load(m_filename);
    const title_playerstats s = compute(m_record);
    uti_string text;
    text.format("Your personal high score is %d, achieved on %s.", s.highscore, s.highscoredate.c_str());
    setlabel("IDC_LBL_HIGHSCORE", text);
    text.format("Your average score is %0.0f.", double(s.average));
    setlabel("IDC_LBL_AVGSCORE", text);
    text.format("The longest game you played was %d hours, %d mins, %d secs, on %s.", s.hours, s.minutes, s.seconds,
                s.longestdate.c_str());
    setlabel("IDC_LBL_LONGESTGAME", text);
    text.format("You have played a total of %d game(s).", s.games);
    setlabel("IDC_LBL_TOTALGAMES", text);
    return title_opendialog(*this);
}

int title_statsdlg::oncommand(gui_window* sender, int, int) {
    if (!sender) return 0;
    // The all-games dialog gets a pointer to the member, not to a local record, so it stays valid
    // after this call for as long as this dialog exists.
    if (sender->getidname().comparenocase("IDC_VIEWALL") == 0)
        m_allgames.show(&m_record);
    else if (sender->getidname().comparenocase("IDC_OK") == 0)
        title_slideout(*this);
    return 0;
}
