#pragma once
// An opener that records every URL the program hands to the desktop instead
// of opening it; installed for as long as the object lives.

#include "platform/os.h"

#include <QStringList>
#include <QUrl>

class UrlRecorder : public platform::os::UrlOpener {
public:
    UrlRecorder() { platform::os::setUrlOpener(this); }
    ~UrlRecorder() override { platform::os::setUrlOpener(nullptr); }
    UrlRecorder(const UrlRecorder &) = delete;
    UrlRecorder &operator=(const UrlRecorder &) = delete;

    bool open(const QUrl &url) override
    {
        urls << url;
        return annehmen;
    }
    // The URLs as fully encoded text.
    QStringList texte() const
    {
        QStringList r;
        for (const QUrl &u : urls)
            r << u.toString(QUrl::FullyEncoded);
        return r;
    }

    QList<QUrl> urls;
    bool annehmen = true; // what the desktop answers
};
