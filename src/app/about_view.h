#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace vexlo {

class LogoImage;

// The version and build numbers the application was built with. A value that
// is missing or not text falls back to "1.0.0" and "1".
struct BundleInfo
{
    QVariant shortVersionString;
    QVariant bundleVersion;

    static BundleInfo fromBuild();

    QString versionText() const;
    QString buildText() const;
};

// The About window's content: logo, version, features and web site links.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    explicit AboutView(BundleInfo info = BundleInfo::fromBuild(), QWidget *parent = nullptr);

    static constexpr const char *websiteURLKey = "aboutWebsiteURL";
    static QString defaultWebsiteURL();

    // The address a link button opens, or an invalid URL when the base address
    // cannot be formed into one.
    QUrl websiteURL(const QString &path = {}) const;

    LogoImage *logo() const { return m_logo; }
    // The content's fixed frame: the window opens at its size.
    QSize contentSize() const;

private:
    void openPage(const QString &path) const;

    QString m_websiteBase;
    LogoImage *m_logo = nullptr;
    QWidget *m_frame = nullptr;
};

} // namespace vexlo
