/*
 * Builds the About window's content in one go: logo, version texts, feature list and buttons are
 * stacked in a single frame inside a scroll area. The version texts start as build-time macros,
 * pass through variants and fall back to fixed values when they are not text. The link buttons
 * share one path: a page's path is added to the base address, the result is checked, and only a
 * complete address is handed to the desktop. The frame's size is settled last, because it depends
 * on everything already placed in the layout.
 */
#include "app/about_view.h"

#include "app/auxiliary_windows.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "platform/settings_keys.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// Tests the stored type, not whether the value could be converted: a number 2 would become "2"
// through toString, but here it gives the fallback. An empty string is text and comes back
// unchanged.
QString textOr(const QVariant &value, const QString &fallback)
{
    if (value.typeId() != QMetaType::QString)
        return fallback;
    return value.toString();
}

// The row and its labels belong to the parent through Qt's ownership, so the caller only has to
// place the row in a layout.
QWidget *featureRow(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *icon = new QLabel(row);
    // The column is a little wider than the symbol's 16 and the same in each row, so the texts
    // line up below one another.
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    // The picture is made once, for the pixel ratio the row reports at this moment.
    icon->setPixmap(tintedSymbol(symbol, QColor(0, 122, 255), 16, row->devicePixelRatioF()));
    // No accessible name: the text beside it says what the picture means,
    // and a symbol's file name is no word for a screen reader.
    auto *label = new QLabel(text, row);
    label->setFont(bodyFont());
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    // Spare width goes to the right end, which keeps symbol and text together at the left.
    layout->addStretch(1);
    return row;
}

} // namespace

// Without a macro its variant stays invalid, which is not a string, so versionText and buildText
// then return their fallbacks.
BundleInfo BundleInfo::fromBuild()
{
    BundleInfo info;
#ifdef VEXLO_VERSION
    info.shortVersionString = QStringLiteral(VEXLO_VERSION);
#endif
#ifdef VEXLO_BUILD_NUMBER
    info.bundleVersion = QStringLiteral(VEXLO_BUILD_NUMBER);
#endif
    return info;
}

QString BundleInfo::versionText() const
{
    return textOr(shortVersionString, QStringLiteral("1.0.0"));
}

QString BundleInfo::buildText() const
{
    return textOr(bundleVersion, QStringLiteral("1"));
}

QString AboutView::defaultWebsiteURL()
{
    return setting_keys::aboutWebsiteURL.fallback;
}

AboutView::AboutView(BundleInfo info, QWidget *parent) : QWidget(parent)
{
    // Read once for the view's lifetime; a change of the setting shows only in a view made later.
    m_websiteBase = settings::get(setting_keys::aboutWebsiteURL);
    // Escape closes the window, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close,
                                 Qt::WindowShortcut);
    // The shortcut lives on as a child of the view, so the pointer is not needed again.
    Q_UNUSED(escape);

    // The content keeps its fixed frame, centred, however the window is
    // sized; on a screen lower than the frame it scrolls.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("aboutFrame"));
    m_frame = frame;
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("aboutScrollArea"));
    scroller->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself out of the Tab order.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setAlignment(Qt::AlignCenter);
    scroller->viewport()->setAutoFillBackground(false);
    frame->setAutoFillBackground(false);
    // The area becomes the frame's owner. As widgetResizable stays off, it does not stretch the
    // frame to the window, and the alignment set above can centre it.
    scroller->setWidget(frame);
    outer->addWidget(scroller);

    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(20);

    m_logo = new LogoImage(frame);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    auto *versionBlock = new QVBoxLayout;
    versionBlock->setSpacing(10);
    auto *version = new QLabel(tr("Version %1").arg(info.versionText()), frame);
    version->setObjectName(QStringLiteral("versionLabel"));
    QFont versionFont = title3Font();
    versionFont.setWeight(QFont::DemiBold);
    version->setFont(versionFont);
    auto *build = new QLabel(tr("Build %1").arg(info.buildText()), frame);
    build->setObjectName(QStringLiteral("buildLabel"));
    build->setFont(bodyFont());
    build->setForegroundRole(QPalette::PlaceholderText);
    versionBlock->addWidget(version, 0, Qt::AlignHCenter);
    versionBlock->addWidget(build, 0, Qt::AlignHCenter);
    column->addLayout(versionBlock);

    auto *featuresBlock = new QVBoxLayout;
    featuresBlock->setSpacing(15);
    auto *featuresTitle = new QLabel(tr("Features"), frame);
    featuresTitle->setFont(headlineFont());
    featuresBlock->addWidget(featuresTitle, 0, Qt::AlignHCenter);
    auto *features = new QWidget(frame);
    auto *featureList = new QVBoxLayout(features);
    featureList->setContentsMargins(0, 0, 0, 0);
    featureList->setSpacing(8);
    // QT_TR_NOOP only marks the texts for the translation tools; the lookup happens in the loop
    // below, when tr is called. The symbol names are not translated.
    const std::pair<const char *, const char *> rows[] = {
        {"arrow.down.circle", QT_TR_NOOP("Download YouTube videos in MP4 format")},
        {"music.note", QT_TR_NOOP("Extract audio in MP3 and M4A formats")},
        {"list.bullet", QT_TR_NOOP("Bulk download multiple videos")},
        {"scissors", QT_TR_NOOP("Cut and trim media files")},
        {"gear", QT_TR_NOOP("Customizable quality settings")},
        {"folder", QT_TR_NOOP("Choose output directory")},
    };
    for (const auto &[symbol, text] : rows)
        featureList->addWidget(featureRow(QLatin1String(symbol), tr(text), features));
    featuresBlock->addWidget(features, 0, Qt::AlignHCenter);
    column->addLayout(featuresBlock);

    auto *linksBlock = new QVBoxLayout;
    linksBlock->setSpacing(15);
    auto *website =
        new ActionButton(SecondaryActionButtonStyle::shared(), tr("Visit Website"), frame);
    linksBlock->addWidget(website, 0, Qt::AlignHCenter);
    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(20);
    auto *support =
        new ActionButton(SecondaryActionButtonStyle::shared(), tr("Support"), frame);
    auto *privacy = new ActionButton(SecondaryActionButtonStyle::shared(),
                                     tr("Privacy Policy"), frame);
    // This stretch and the one after the last button share the spare width and so centre the row.
    linkRow->addStretch(1);
    linkRow->addWidget(support);
    linkRow->addWidget(privacy);
    // Which download component is in use, from where, and a way back.
    auto *components =
        new ActionButton(SecondaryActionButtonStyle::shared(), tr("Components"), frame);
    components->setObjectName(QStringLiteral("componentsButton"));
    linkRow->addWidget(components);
    linkRow->addStretch(1);
    linksBlock->addLayout(linkRow);
    column->addLayout(linksBlock);
    // When the contents need less than the frame's height, the rest collects here instead of
    // spreading the blocks apart.
    column->addStretch(1);

    // An empty path opens the base address itself.
    connect(website, &QPushButton::clicked, this, [this] { openPage({}); });
    connect(support, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("/contact/")); });
    connect(privacy, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("/privacy-policy/")); });
    connect(components, &QPushButton::clicked, this, [] { openComponentsWindow(); });
    // 500 by 700, or what longer texts (a translation) need.
    frame->setFixedSize(column->totalMinimumSize().expandedTo(QSize(500, 700)));
}

// The frame gets its fixed size at the end of the constructor, so the answer holds before the view
// is ever shown.
QSize AboutView::contentSize() const
{
    return m_frame->size();
}

// The path is appended as text, not resolved as a relative reference: a base that ends in "/app"
// keeps that part when "/contact/" is added, where resolving would drop it. StrictMode rejects a
// malformed address instead of mending it.
QUrl AboutView::websiteURL(const QString &path) const
{
    const QUrl url(m_websiteBase + path, QUrl::StrictMode);
    // isValid alone is not enough: a bare "example.com" parses as a relative path, without scheme
    // or host, and the desktop could not open it as a web page.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    return url;
}

void AboutView::openPage(const QString &path) const
{
    const QUrl url = websiteURL(path);
    // With an address that cannot be formed, a click does nothing.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace vexlo
