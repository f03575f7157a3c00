#include "model/TfrmAbout.h"

#include "platform/ui/VersionInfo.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <array>

TfrmAbout* frmAbout = nullptr;

namespace {

// The strings of a version block, in the order they are looked up.
const std::array<const char*, 10> InfoStr = {
    "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments",
};

// The string table read: Russian, code page 1251.
const QString InfoTable = QStringLiteral("StringFileInfo\\041904E3\\");

// An open book, drawn here so that the box needs no picture file.
QPixmap paintBook(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 96.0, side / 96.0);

    const QColor cover(0x2f, 0x5f, 0x9e);
    const QColor edge = cover.darker(140);
    // The cover shows under the pages on both sides.
    QPainterPath back;
    back.moveTo(6, 26);
    back.quadTo(27, 18, 48, 28);
    back.quadTo(69, 18, 90, 26);
    back.lineTo(90, 80);
    back.quadTo(69, 74, 48, 84);
    back.quadTo(27, 74, 6, 80);
    back.closeSubpath();
    p.setPen(QPen(edge, 1.2));
    p.setBrush(cover);
    p.drawPath(back);

    // The two pages, curving down into the spine.
    const QColor paper(0xfb, 0xf8, 0xef);
    p.setPen(QPen(QColor(0x9a, 0x8f, 0x78), 1));
    p.setBrush(paper);
    QPainterPath left;
    left.moveTo(10, 22);
    left.quadTo(30, 14, 48, 25);
    left.lineTo(48, 79);
    left.quadTo(30, 69, 10, 76);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(86, 22);
    right.quadTo(66, 14, 48, 25);
    right.lineTo(48, 79);
    right.quadTo(66, 69, 86, 76);
    right.closeSubpath();
    p.drawPath(right);

    // Lines of text on each page, following the curve of the paper.
    p.setPen(QPen(QColor(0x8a, 0x99, 0xb0), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        const qreal y = 30 + i * 7.5;
        QPainterPath l;
        l.moveTo(15, y);
        l.quadTo(30, y - 5, 43, y + 1);
        p.drawPath(l);
        // The right page's last line stops short, like the end of a paragraph.
        QPainterPath r;
        r.moveTo(53, y + 1);
        r.quadTo(66, y - 5, i == 5 ? 66 : 81, y);
        p.drawPath(r);
    }

    // The spine and a bookmark ribbon.
    p.setPen(QPen(edge, 1.4));
    p.drawLine(QPointF(48, 25), QPointF(48, 84));
    QPainterPath ribbon;
    ribbon.moveTo(70, 19);
    ribbon.lineTo(76, 20);
    ribbon.lineTo(76, 38);
    ribbon.lineTo(73, 35);
    ribbon.lineTo(70, 38);
    ribbon.closeSubpath();
    p.setPen(QPen(QColor(0x9e, 0x1f, 0x2a), 1));
    p.setBrush(QColor(0xc8, 0x32, 0x3c));
    p.drawPath(ribbon);
    return pm;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner)
{
    buildForm();
    FormCreate(qw::VersionInfo::forProgram());
}

TfrmAbout::TfrmAbout(const qw::VersionInfo& Info, QWidget* owner) : QDialog(owner)
{
    buildForm();
    FormCreate(Info);
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::buildForm()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(paintBook(96));
    Image1->setFixedSize(96, 96);

    GroupBox1 = new QGroupBox(QStringLiteral("Информация о версии"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    // The version text keeps its place whatever it says: room for four lines, wrapping
    // within them.
    const int textWidth = 340;
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFixedSize(textWidth, Label1->fontMetrics().lineSpacing() * 4 + 2);

    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setText(QStringLiteral(
        "КОРВЕЛ 3 ведёт модель содержания образования школы: предметы и их разделы, "
        "дидактические единицы, учебные действия и планируемые результаты, учебные планы "
        "и тематическое планирование. Модель хранится в базе данных школы, её части "
        "передаются между школами файлами обмена."));
    Label2->setFixedSize(textWidth, Label2->heightForWidth(textWidth));

    auto* rule = new QFrame(GroupBox1);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* info = new QVBoxLayout(GroupBox1);
    info->addWidget(Label1);
    info->addWidget(rule);
    info->addWidget(Label2);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 12, 8);
    top->setSpacing(12);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(GroupBox1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top);
    root->addWidget(Panel1);
    // A dialog of one size: the layout fixes it to what the contents need.
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { done(CloseResult); });
}

void TfrmAbout::FormCreate(const qw::VersionInfo& Info)
{
    QString Text;
    if (!Info.exists()) {
        Text = QStringLiteral("Нет информации о версии");
    } else {
        for (std::size_t i = 0; i < InfoStr.size(); ++i) {
            const std::optional<QString> Value = Info.value(InfoTable + QLatin1String(InfoStr[i]));
            if (!Value)
                continue;
            // Only the description, the file version and the copyright are shown.
            switch (i) {
            case 1:
                Text += *Value;
                break;
            case 2:
                Text += QStringLiteral("\nВерсия файла: ") + *Value;
                break;
            case 4:
                Text += QStringLiteral("\nПрава: ") + *Value;
                break;
            default:
                break;
            }
        }
    }
    Label1->setText(Text);
}

void TfrmAbout::reject()
{
    // Esc and the window's close button end the box as its button does.
    done(CloseResult);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not over the main window.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
