#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace vexlo {

class DownloadOptionsModel;
class SwitchToggle;

// The "More Options" section of both download windows: subtitles,
// SponsorBlock, embedding, a time range, a speed limit and the file name.
// Folded by default; shows the options model's values and forwards every
// change to it.
class MoreOptionsSection : public QWidget
{
    Q_OBJECT
public:
    MoreOptionsSection(DownloadOptionsModel *options, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // What folds away.
    QWidget *body() const { return m_body; }
    // The controls that take the keyboard focus, in order, for the window's tab chain.
    QList<QWidget *> focusOrder() const;

signals:
    void expandedChanged(bool expanded);

private:
    void build();
    void bind();
    void showOptions();
    void updateEnabledStates();
    template<typename Edit>
    void edit(Edit &&change);

    DownloadOptionsModel *m_options;
    QToolButton *m_header = nullptr;
    QWidget *m_body = nullptr;
    QComboBox *m_subtitleMode = nullptr;
    QLineEdit *m_subtitleLanguages = nullptr;
    SwitchToggle *m_automaticCaptions = nullptr;
    QComboBox *m_sponsorBlockMode = nullptr;
    QList<QCheckBox *> m_categories;
    SwitchToggle *m_embedThumbnail = nullptr;
    SwitchToggle *m_embedMetadata = nullptr;
    SwitchToggle *m_embedChapters = nullptr;
    QLineEdit *m_rangeStart = nullptr;
    QLineEdit *m_rangeEnd = nullptr;
    SwitchToggle *m_limitSpeed = nullptr;
    QSpinBox *m_speedLimit = nullptr;
    QComboBox *m_fileNamePattern = nullptr;
};

} // namespace vexlo
