#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace vexlo {

class ActionButton;
class YoutubeReadinessModel;

// The YouTube readiness view: the link to check with, Check, Stop and Copy
// Report, and one row per piece yt-dlp needs for YouTube, each with its
// colour, what yt-dlp said and what to do. Shows the model and forwards.
class YoutubeReadinessView : public QWidget
{
    Q_OBJECT
public:
    // A model of its own when none is given.
    explicit YoutubeReadinessView(YoutubeReadinessModel *model = nullptr, QWidget *parent = nullptr);

    YoutubeReadinessModel *model() const { return m_model; }
    // Runs a check and copies its report once it is done (a failure's
    // Copy Report).
    void checkAndCopyReport();

private:
    void buildRows();
    void bindModel();
    void showRows();
    void showState();
    void copyReport(const QString &report);

    YoutubeReadinessModel *m_model;
    QLineEdit *m_linkField = nullptr;
    ActionButton *m_neutralButton = nullptr;
    ActionButton *m_checkButton = nullptr;
    ActionButton *m_stopButton = nullptr;
    ActionButton *m_copyButton = nullptr;
    QLabel *m_status = nullptr;
    QGridLayout *m_table = nullptr;
};

} // namespace vexlo
