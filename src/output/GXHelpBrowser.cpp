/*
 * Serves every resource of the help view itself. loadResource sends pages to LoadPage, pictures to
 * LoadPicture, and gives any other kind an empty value. Both loaders resolve the URL against the
 * page shown and read the file through TGXHelpPages::ReadFile, with the help folder and a byte
 * limit. A page is then decoded and rewritten by TGXHelpPageCheck, or replaced by a localized
 * note. LoadPage resets the per-page picture counters, so LoadPicture's limits count from the
 * latest page load.
 */
#include "output/GXHelpBrowser.h"

#include "app/core/GXLocalizer.h"
#include "output/core/GXHelpPageCheck.h"
#include "output/core/GXHelpPages.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <string_view>
#include <vector>

namespace {

// The formats help pictures may come in: decoders whose work follows the picture's size.
bool IsHelpPictureFormat(const QByteArray& Format) {
    return Format == "png" || Format == "jpeg" || Format == "jpg" || Format == "gif" ||
           Format == "bmp";
}

// What a refused resource gets: an empty value that is not null, since for a null one the
// document would read the file itself.
QVariant Nothing() {
    return QVariant(QByteArray());
}

// The note shown in place of a page: message Id formatted with FileName and HTML-escaped, so a
// name such as "a<b>.htm" shows as text.
QString PageNote(int Id, const char* Default, const QString& FileName) {
    const QString text =
        QString::fromStdString(FormatLocalString(Id, Default, {FileName.toStdString()}));
    return QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

TGXHelpBrowser::TGXHelpBrowser(QWidget* Parent) : QTextBrowser(Parent) {
    // Links are followed here, where the schemes are chosen.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // With openLinks off, a click only emits anchorClicked, so LinkClicked decides every
    // navigation.
    connect(this, &QTextBrowser::anchorClicked, this, &TGXHelpBrowser::LinkClicked);
}

// Whatever Type the name suggests, HtmlResource is passed on, so every source takes loadResource's
// path to LoadPage and its check.
void TGXHelpBrowser::doSetSource(const QUrl& Name, QTextDocument::ResourceType) {
    QTextBrowser::doSetSource(Name, QTextDocument::HtmlResource);
}

QVariant TGXHelpBrowser::loadResource(int Type, const QUrl& Name) {
    switch (Type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::MarkdownResource:
        return LoadPage(Name);
    case QTextDocument::ImageResource:
        return LoadPicture(Name);
    default:
        // Style sheets and anything else: a page has what it holds itself.
        return Nothing();
    }
}

// Web and mail links leave through the handler set for tests or the desktop. Relative and file
// links load here, where LoadPage keeps them to the help folder. Any other scheme is ignored.
void TGXHelpBrowser::LinkClicked(const QUrl& Url) {
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        if (FExternalLinkHandler)
            FExternalLinkHandler(Url);
        else
            QDesktopServices::openUrl(Url);
    } else if (Url.isRelative() || scheme == QLatin1String("file")) {
        setSource(Url);
    }
}

QString TGXHelpBrowser::LocalFile(const QUrl& Url) const {
    const QUrl url = Url.isRelative() ? source().resolved(Url) : Url;
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QVariant TGXHelpBrowser::LoadPage(const QUrl& Url) {
    // Every page load starts from zero pictures and pixels and forgets earlier refusals.
    FPagePictures = 0;
    FPagePixels = 0;
    FRefusedPictures.clear();
    const QString file = LocalFile(Url);
    if (file.isEmpty())
        return PageNote(1122, "The help page %s is not shown: it is not a file in the help folder.",
                        Url.toString());
    std::vector<std::uint8_t> bytes;
    using TError = TGXHelpPages::TReadError;
    // ReadFile keeps the file to the help folder and to kMaxPageBytes; each failure gets its own
    // note, with Missing and Unreadable sharing one.
    switch (TGXHelpPages::ReadFile(FHelpFolder.toStdString(), file.toStdString(),
                                   TGXHelpPages::kMaxPageBytes, bytes)) {
    case TError::None:
        break;
    case TError::OutsideHelpFolder:
        return PageNote(1122, "The help page %s is not shown: it is not a file in the help folder.",
                        file);
    case TError::NotRegularFile:
        return PageNote(1123, "The help page %s is not shown: it is not a regular file.", file);
    case TError::TooLarge:
        return PageNote(1121, "The help page %s is not shown: it is too large or too complex.",
                        file);
    case TError::Missing:
    case TError::Unreadable:
        return PageNote(1124, "The help page %s can't be found or read.", file);
    }
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // The encoding comes from the page's own byte order mark or charset declaration.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    const QString html = decoder.decode(data);
    // The checker reads QString's UTF-16 storage as char16_t; an accepted page is shown as the
    // checker rewrote it, not as the file holds it.
    const TGXHelpPageCheck::TResult page = TGXHelpPageCheck::Check(std::u16string_view(
        reinterpret_cast<const char16_t*>(html.utf16()), std::size_t(html.size())));
    switch (page.Verdict) {
    case TGXHelpPageCheck::TVerdict::Accepted:
        return QString::fromStdU16String(page.Html);
    case TGXHelpPageCheck::TVerdict::TooDeep:
        return PageNote(1120,
                        "The help page %s is not shown: its tables or lists are nested too deeply.",
                        file);
    case TGXHelpPageCheck::TVerdict::TooComplex:
        // Falls to the shared "too large or too complex" note below the switch.
        break;
    }
    return PageNote(1121, "The help page %s is not shown: it is too large or too complex.", file);
}

QVariant TGXHelpBrowser::LoadPicture(const QUrl& Url) {
    if (FRefusedPictures.contains(Url))
        return Nothing();
    // Remembering the URL lets a repaint refuse it again without reading or counting it.
    const auto refuse = [this, &Url] {
        FRefusedPictures.insert(Url);
        return Nothing();
    };
    const QString file = LocalFile(Url);
    if (file.isEmpty() || FPagePictures >= kMaxPagePictures)
        return refuse();
    // The slot is taken before reading, so a picture that then fails still uses one of the page's
    // kMaxPagePictures.
    ++FPagePictures;
    std::vector<std::uint8_t> bytes;
    if (TGXHelpPages::ReadFile(FHelpFolder.toStdString(), file.toStdString(),
                               TGXHelpPages::kMaxPictureBytes,
                               bytes) != TGXHelpPages::TReadError::None)
        return refuse();
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size from the header, before anything is decoded.
    const QSize size = reader.size();
    // In 64 bits, so huge header sizes can't overflow. 4096 x 4096 = 16,777,216 equals
    // kMaxPicturePixels and passes; 4097 x 4096 is refused. The page total of 67,108,864 admits
    // four such pictures and refuses a fifth.
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (!IsHelpPictureFormat(reader.format()) || size.isEmpty() || pixels > kMaxPicturePixels ||
        FPagePixels + pixels > kMaxPagePixels)
        return refuse();
    const QImage image = reader.read();
    if (image.isNull())
        return refuse();
    // Pixels are added only after a successful decode, so a refused picture leaves the page's
    // pixel budget untouched.
    FPagePixels += pixels;
    return image;
}
