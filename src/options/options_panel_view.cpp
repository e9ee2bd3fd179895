/*
 * Builds the folded option sections from the rows of optionFields() and keeps them in step with
 * one options model. The constructor makes the connection section, then More Options, and runs
 * showSummary() once; after that the optionsChanged signal runs it again. Building also records
 * the focus order and the Browse buttons, which focusOrder(), addToConnectionHeader() and
 * showSummary() use later. setIdle() passes the idle state to the parts and ends in showSummary(),
 * since the Browse buttons depend on both that state and the options.
 */
#include "options/options_panel_view.h"

#include "options/browser_cookies_view.h"
#include "options/connection_summary.h"
#include "options/download_options_model.h"
#include "options/more_options_view.h"
#include "options/option_controls_view.h"
#include "options/option_fields.h"
#include "ui/button_styles.h"
#include "ui/folding_section.h"
#include "ui/form_widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlo {

OptionsPanel::OptionsPanel(DownloadOptionsModel *options, Density density, QWidget *parent)
    : QWidget(parent), m_options(options), m_density(density),
      m_controls(new OptionControls(options, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(density == Density::roomy ? 12 : 10);
    buildConnection();
    column->addWidget(m_connection);
    m_moreOptions = new MoreOptionsSection(options, this);
    column->addWidget(m_moreOptions);
    connect(options, &DownloadOptionsModel::optionsChanged, this, &OptionsPanel::showSummary);
    showSummary();
}

void OptionsPanel::buildConnection()
{
    const bool roomy = m_density == Density::roomy;
    m_connection = new FoldingSection(tr("Connection Options:"), this);
    m_connection->setObjectName(QStringLiteral("connectionOptions"));
    m_connection->header()->setObjectName(QStringLiteral("connectionOptionsHeader"));
    // The header stays at index 0; addToConnectionHeader() inserts right behind it.
    m_connectionOrder << m_connection->header();
    QVBoxLayout *lines = m_connection->bodyLayout();
    lines->setSpacing(roomy ? 10 : 5);

    // Each switch starts a line; the rows it enables follow on it.
    QHBoxLayout *line = nullptr;
    const auto endLine = [&] {
        // Roomy fields keep their own width, so a stretch takes up the rest of the line; in
        // compact density the text fields stretch instead.
        if (line && roomy)
            line->addStretch(1);
        line = nullptr;
    };
    for (const OptionField &field : optionFields()) {
        if (field.group != OptionGroup::connection)
            continue;
        if (field.ownView) {
            // Rows with ownView share one picker: the first builds it in its place, later ones are
            // passed over.
            if (m_browserCookies)
                continue;
            endLine();
            m_browserCookies = new BrowserCookiesPicker(m_options, this);
            lines->addWidget(m_browserCookies);
            m_connectionOrder << m_browserCookies->focusOrder();
            continue;
        }
        // Other rows continue the line of the switch before them, but after the picker, or as the
        // very first row, there is no line and one is started.
        if (field.kind == OptionKind::toggle || !line) {
            endLine();
            line = new QHBoxLayout;
            line->setSpacing(12);
            lines->addLayout(line);
        }
        QWidget *control = nullptr;
        if (field.kind == OptionKind::text) {
            const QString shown = field.hint.isEmpty()
                ? QCoreApplication::translate("vexlo::OptionsPanel", field.label)
                : field.hint;
            QLineEdit *edit = textField(shown, roomy ? field.width : 0, this);
            edit->setAccessibleName(QCoreApplication::translate("vexlo::OptionsPanel", field.label));
            m_controls->bind(edit, field.key);
            control = edit;
        } else {
            control = m_controls->make(field.key, this);
        }
        line->addWidget(control, roomy ? 0 : (field.kind == OptionKind::text ? 1 : 0), Qt::AlignVCenter);
        m_connectionOrder << control;
        if (field.picksFile) {
            auto *browse = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Browse"), this);
            // "cookiesField" has "browseCookiesButton".
            QString name = field.controlName.chopped(5);
            // "cookiesField" has become "cookies" and now becomes "Cookies"; the control name must
            // be longer than five characters for name[0] to exist.
            name[0] = name[0].toUpper();
            browse->setObjectName(QStringLiteral("browse") + name + QStringLiteral("Button"));
            connect(browse, &QPushButton::clicked, m_options, &DownloadOptionsModel::chooseCookiesFile);
            line->addWidget(browse, 0, Qt::AlignVCenter);
            m_connectionOrder << browse;
            // The row's address is kept for showSummary(), so the rows must stay in place as long
            // as the panel.
            m_browseButtons << std::pair{browse, &field};
        }
    }
    endLine();
}

void OptionsPanel::addToConnectionHeader(const QString &key)
{
    QWidget *control = m_controls->make(key, m_connection);
    m_connection->addToHeader(control);
    // With the header at 0, a second call puts its control before the first one's: header, second,
    // first.
    m_connectionOrder.insert(1, control);
}

void OptionsPanel::showSummary()
{
    m_connection->setSummary(connectionSummary(m_options->options()));
    const DownloadOptions options = m_options->options();
    // Browse buttons are not bound to m_controls, so their state is worked out here: idle, and the
    // row's enabledWhen, if it has one, holds for the current options.
    for (const auto &[browse, field] : std::as_const(m_browseButtons))
        browse->setEnabled(m_controls->isIdle() && (!field->enabledWhen || field->enabledWhen(options)));
}

void OptionsPanel::setIdle(bool idle)
{
    if (m_controls->isIdle() != idle)
        m_controls->setIdle(idle);
    m_browserCookies->setIdle(idle);
    m_moreOptions->setEnabled(idle);
    // The Browse buttons read m_controls->isIdle(), so this comes after the new state is set.
    showSummary();
}

void OptionsPanel::openBrowserCookies()
{
    m_options->clearBrowserCookiesSuggestion();
    m_connection->setExpanded(true);
    m_browserCookies->openChoice();
}

QList<QWidget *> OptionsPanel::focusOrder() const
{
    return m_connectionOrder + m_moreOptions->focusOrder();
}

} // namespace vexlo
