#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;

namespace vexlo {

class ActionButton;
class ComponentsPanelModel;
class LogBox;
class NoticeBar;
class SegmentControl;

// The Components window: each component's version, source and when it was
// last checked and proved; the download component's channel; Check Now and
// Roll Back. Shows the model and forwards the presses.
class ComponentsView : public QWidget
{
    Q_OBJECT
public:
    // A model of its own when none is given.
    explicit ComponentsView(ComponentsPanelModel *model = nullptr, QWidget *parent = nullptr);

    ComponentsPanelModel *model() const { return m_model; }

protected:
    bool event(QEvent *event) override;

private:
    void buildRows();
    void bindModel();
    void showSummaries();
    void showState();

    ComponentsPanelModel *m_model;
    QGridLayout *m_table = nullptr;
    NoticeBar *m_ageNotice = nullptr;
    NoticeBar *m_releaseCheckNotice = nullptr;
    SegmentControl *m_channelPicker = nullptr;
    ActionButton *m_checkButton = nullptr;
    ActionButton *m_rollBackButton = nullptr;
    ActionButton *m_readinessButton = nullptr;
    LogBox *m_logBox = nullptr;
};

} // namespace vexlo
