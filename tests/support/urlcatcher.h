#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace TestSupport {

// Takes the URLs handed to the system's browser, once installed with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace TestSupport
