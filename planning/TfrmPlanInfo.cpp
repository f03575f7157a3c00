#include "planning/TfrmPlanInfo.h"

#include "model/TdmKrv3Reports.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmPlanInfo* frmPlanInfo = nullptr;

namespace {

constexpr int kIcon = 24;
const QColor kInk(0x20, 0x20, 0x20);

QPixmap blankIcon()
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    return pm;
}

// The style's own greying leaves dark line drawings nearly as they are, so a read-only
// note would show buttons that look usable: disabled ones are drawn faint here.
QIcon makeIcon(const QPixmap& normal)
{
    QPixmap faint = blankIcon();
    {
        QPainter p(&faint);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
    }
    QIcon icon(normal);
    icon.addPixmap(faint, QIcon::Disabled);
    return icon;
}

// A letter in the style the button switches (Ж, К, Ч, З as Russian editors show them).
QIcon letterIcon(const QString& letter, bool bold, bool italic, bool underline, bool strike)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(letter.size() > 1 ? 14 : 18);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    p.end();
    return makeIcon(pm);
}

enum class Lines { Left, Center, Right, Bullets };

QIcon linesIcon(Lines kind)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setPen(QPen(kInk, 2));
    const int widths[] = {16, 10, 16, 12};
    for (int i = 0; i < 4; ++i) {
        const int y = 5 + i * 5;
        if (kind == Lines::Bullets) {
            p.drawPoint(4, y);
            p.drawLine(8, y, 20, y);
            continue;
        }
        const int w = widths[i];
        const int x = kind == Lines::Left ? 3 : kind == Lines::Center ? (kIcon - w) / 2 : 21 - w;
        p.drawLine(x, y, x + w, y);
    }
    p.end();
    return makeIcon(pm);
}

enum class Tool { Cut, Copy, Paste, Undo, Print };

QIcon toolIcon(Tool kind)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    switch (kind) {
    case Tool::Cut:
        p.drawEllipse(QRectF(4, 15, 6, 6));
        p.drawEllipse(QRectF(14, 15, 6, 6));
        p.drawLine(QPointF(9, 15.5), QPointF(16, 3));
        p.drawLine(QPointF(15, 15.5), QPointF(8, 3));
        break;
    case Tool::Copy:
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        p.drawRect(QRectF(4.5, 3.5, 10, 13));
        p.drawRect(QRectF(9.5, 7.5, 10, 13));
        break;
    case Tool::Paste:
        p.setBrush(QColor(0xd8, 0xb8, 0x80));
        p.drawRoundedRect(QRectF(4.5, 4.5, 13, 16), 2, 2);
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(10.5, 9.5, 9, 11));
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRectF(8.5, 2.5, 5, 3));
        break;
    case Tool::Undo: {
        QPainterPath arc;
        arc.moveTo(7, 10);
        arc.cubicTo(12, 4, 21, 7, 19, 15);
        arc.cubicTo(18, 18, 15, 19, 12, 19);
        p.setPen(QPen(kInk, 2));
        p.drawPath(arc);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(10, 6), QPointF(6, 13)}));
        break;
    }
    case Tool::Print:
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(7.5, 2.5, 9, 7));
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawRoundedRect(QRectF(3.5, 8.5, 17, 9), 2, 2);
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(7.5, 14.5, 9, 7));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(9, 17.5), QPointF(15, 17.5));
        p.drawLine(QPointF(9, 19.5), QPointF(14, 19.5));
        break;
    }
    p.end();
    return makeIcon(pm);
}

} // namespace

TfrmPlanInfo::TfrmPlanInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPlanInfo"));
    setWindowTitle(QStringLiteral("Пояснительная записка к плану"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(760, 560);

    reActions = new qw::RichEditActions(this);
    using RA = qw::RichEditActions;
    reActions->action(RA::Cut)->setIcon(toolIcon(Tool::Cut));
    reActions->action(RA::Copy)->setIcon(toolIcon(Tool::Copy));
    reActions->action(RA::Paste)->setIcon(toolIcon(Tool::Paste));
    reActions->action(RA::Undo)->setIcon(toolIcon(Tool::Undo));
    reActions->action(RA::Bold)->setIcon(letterIcon(QStringLiteral("Ж"), true, false, false, false));
    reActions->action(RA::Italic)->setIcon(letterIcon(QStringLiteral("К"), false, true, false, false));
    reActions->action(RA::Underline)->setIcon(letterIcon(QStringLiteral("Ч"), false, false, true, false));
    reActions->action(RA::StrikeOut)->setIcon(letterIcon(QStringLiteral("З"), false, false, false, true));
    reActions->action(RA::AlignLeft)->setIcon(linesIcon(Lines::Left));
    reActions->action(RA::AlignCenter)->setIcon(linesIcon(Lines::Center));
    reActions->action(RA::AlignRight)->setIcon(linesIcon(Lines::Right));
    reActions->action(RA::Bullets)->setIcon(linesIcon(Lines::Bullets));
    FontEdit1 = reActions->action(RA::Font);
    FontEdit1->setIcon(letterIcon(QStringLiteral("Аа"), false, false, false, false));
    for (int k = 0; k < RA::KindCount; ++k)
        reActions->action(RA::Kind(k))->setToolTip(reActions->action(RA::Kind(k))->text());

    actPrint = new QAction(toolIcon(Tool::Print), QStringLiteral("Печать"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setToolTip(QStringLiteral("Печать"));
    connect(actPrint, &QAction::triggered, this, &TfrmPlanInfo::actPrintExecute);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(kIcon, kIcon));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (RA::Kind k : {RA::Cut, RA::Copy, RA::Paste, RA::Undo})
        ToolBar1->addAction(reActions->action(k));
    ToolBar1->addSeparator();
    for (RA::Kind k : {RA::Bold, RA::Italic, RA::Underline, RA::StrikeOut})
        ToolBar1->addAction(reActions->action(k));
    ToolBar1->addSeparator();
    for (RA::Kind k : {RA::AlignLeft, RA::AlignCenter, RA::AlignRight, RA::Bullets})
        ToolBar1->addAction(reActions->action(k));
    ToolBar1->addSeparator();
    ToolBar1->addAction(FontEdit1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actPrint);

    GroupBox1 = new QGroupBox(QStringLiteral("Текст"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    reText = new qw::RichEdit(GroupBox1);
    reText->setObjectName(QStringLiteral("reText"));
    // The selection stays visible while the tool bar or a dialog has the focus.
    QPalette pal = reText->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    reText->setPalette(pal);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(reText);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(reActions->action(RA::Undo));
    PopupMenu1->addSeparator();
    for (RA::Kind k : {RA::Cut, RA::Copy, RA::Paste, RA::Delete})
        PopupMenu1->addAction(reActions->action(k));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(reActions->action(RA::SelectAll));
    reText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reText, &QWidget::customContextMenuRequested, this, &TfrmPlanInfo::reTextContextMenu);

    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setMenuBar(ToolBar1);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    frxReport1 = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repPlanInfo.xml"));
}

TfrmPlanInfo::~TfrmPlanInfo()
{
    if (frmPlanInfo == this)
        frmPlanInfo = nullptr;
}

void TfrmPlanInfo::SetReadOnly(bool Value)
{
    ReadOnly = Value;
    reText->setReadOnly(Value);
    FontEdit1->setEnabled(!Value);
    reActions->updateActions();
}

bool TfrmPlanInfo::Edit(QByteArray& Note, const QString& Caption, const QString& PrintTitle, bool ReadOnlyNote)
{
    reText->clear();
    setWindowTitle(Caption);
    if (!Note.isEmpty())
        reText->loadRtf(Note);
    // The title goes with the note being edited, also an empty one: a note typed into an
    // empty plan must not print under the title of a plan opened before.
    Title = PrintTitle;
    SetReadOnly(ReadOnlyNote);
    // Undo must not bring back the text of the note shown before this one.
    reText->document()->clearUndoRedoStacks();
    reText->document()->setModified(false);
    reText->moveCursor(QTextCursor::Start);
    if (exec() != QDialog::Accepted || ReadOnly)
        return false;
    Note = reText->hasText() ? reText->saveRtf() : QByteArray();
    return true;
}

bool TfrmPlanInfo::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    if (VarName.compare(QLatin1String("retext"), Qt::CaseInsensitive) == 0) {
        Value = reText->saveRtf();
        return true;
    }
    if (VarName.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0) {
        Value = Title;
        return true;
    }
    return false;
}

qw::PreparedReport TfrmPlanInfo::PrepareReport() const
{
    qw::ReportContext ctx;
    ctx.getValue = [this](const QString& name, QVariant& value) { return frxReport1GetValue(name, value); };
    qw::PreparedReport pages;
    qw::ReportEngine::prepare(frxReport1, ctx, pages);
    return pages;
}

void TfrmPlanInfo::actPrintExecute()
{
    TdmKrv3Reports::Preview(PrepareReport(), this);
}

void TfrmPlanInfo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    reText->setFocus();
    reActions->updateActions();
}

void TfrmPlanInfo::reTextContextMenu(const QPoint& pos)
{
    reActions->updateActions();
    PopupMenu1->popup(reText->viewport()->mapToGlobal(pos));
}
