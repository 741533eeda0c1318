#pragma once
// The list form the main window hosts, as the window's other parts keep it
// up to date: the user's rights, the document FTP account, and what follows
// a run's reports (called only while a list form is hosted). The window
// stays the form's parent and the target of its callbacks.

class TMainForm;

class HostedListForm {
public:
    explicit HostedListForm(TMainForm &window) : m_window(window) {}

    // The user's rights on the list form, with the scan switches after a
    // definitions download.
    void setRights(bool withScan);
    void setFtpAccount();
    // A run's stop report: a record asked for by a calling app opens once it
    // has arrived (every stop tries again until then); else a redraw.
    void afterRunStop();
    // A run has loaded the lists: the first load of a company starts the
    // view afresh, later ones update the rights and redraw.
    void afterListsLoaded();

private:
    TMainForm &m_window;
};
