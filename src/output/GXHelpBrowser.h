#pragma once

#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <cstdint>
#include <functional>

// The help window's page view. It shows only what lies in the help folder: pages and pictures
// that are regular files there (after following links) and not too large, pages in the form
// TGXHelpPageCheck gives them, and in their place a short note when a page can't be shown. Web
// and mail links go to the desktop's handler; links of any other kind do nothing.
class TGXHelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    using TExternalLinkHandler = std::function<void(const QUrl& Url)>;

    // Pictures on one page: at most this many, and this many pixels in all.
    static constexpr int kMaxPagePictures = 64;
    static constexpr std::int64_t kMaxPagePixels = 64 << 20;
    // One picture's pixels at most.
    static constexpr std::int64_t kMaxPicturePixels = 16 << 20;

    explicit TGXHelpBrowser(QWidget* Parent);

    void SetHelpFolder(const QString& Folder) { FHelpFolder = Folder; }
    const QString& HelpFolder() const { return FHelpFolder; }
    // Replaces the desktop's handler, for tests.
    void SetExternalLinkHandler(TExternalLinkHandler Handler) {
        FExternalLinkHandler = std::move(Handler);
    }

    QVariant loadResource(int Type, const QUrl& Name) override;

protected:
    // Every page is HTML, whatever its name says.
    void doSetSource(const QUrl& Name, QTextDocument::ResourceType Type) override;

private:
    void LinkClicked(const QUrl& Url);
    QVariant LoadPage(const QUrl& Url);
    QVariant LoadPicture(const QUrl& Url);
    // The local file a link or source names, or empty when it names none.
    QString LocalFile(const QUrl& Url) const;

    QString FHelpFolder;
    TExternalLinkHandler FExternalLinkHandler;
    // This page's pictures so far, and those refused (asked for again at every repaint).
    int FPagePictures = 0;
    std::int64_t FPagePixels = 0;
    QSet<QUrl> FRefusedPictures;
};
