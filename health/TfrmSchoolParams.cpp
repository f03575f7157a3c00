#include "health/TfrmSchoolParams.h"

#include "health/HealthRules.h"
#include "health/ParamPanels.h"
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/WheelGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

TfrmSchoolParams* frmSchoolParams = nullptr;

namespace {

// The room record itself: its text is the room's name, its date the measurement date.
constexpr int kRoomParamId = 1;

} // namespace

TfrmSchoolParams::TfrmSchoolParams(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSchoolParams"));
    setWindowTitle(QStringLiteral("Условия образовательной среды"));
    setFixedSize(541, 392);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    // The window's own layout runs without spacing; a label keeps its distance from its list.
    top->setSpacing(6);
    Label1 = new QLabel(QStringLiteral("Кабинет"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbRooms = new QComboBox(this);
    cbRooms->setObjectName(QStringLiteral("cbRooms"));
    cbRooms->setFixedWidth(205);
    Label2 = new QLabel(QStringLiteral("Дата замеров"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbDates = new QComboBox(this);
    cbDates->setObjectName(QStringLiteral("cbDates"));
    cbDates->setFixedWidth(145);
    qw::TakeWheelOnlyWithFocus(cbRooms);
    qw::TakeWheelOnlyWithFocus(cbDates);
    top->addWidget(Label1);
    top->addWidget(cbRooms);
    top->addSpacing(12);
    top->addWidget(Label2);
    top->addWidget(cbDates);
    top->addStretch(1);
    main->addLayout(top);

    sbParams = ParamPanels::CreateScrollBox(this);
    sbParamsBox = sbParams->widget();
    main->addWidget(sbParams, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 6, 8, 6);
    Button2 = new QPushButton(QStringLiteral("Записать параметры"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(Button2);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    main->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, [this] { SaveParams(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbRooms, &QComboBox::currentIndexChanged, this, &TfrmSchoolParams::cbRoomsChange);
    connect(cbDates, &QComboBox::currentIndexChanged, this, &TfrmSchoolParams::cbDatesChange);
}

void TfrmSchoolParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus starts on the close button: the room and date lists take the wheel once
    // focused, and a turn over a list the user has not chosen must choose nothing.
    Button1->setFocus();
}

QList<TSimpleParamHolder*> TfrmSchoolParams::Params() const
{
    return ParamPanels::Panels(sbParamsBox);
}

void TfrmSchoolParams::ClearParams()
{
    sbParams->hide();
    ParamPanels::ClearPanels(sbParamsBox);
    m_rootId = 0;
    m_rootDate = QDate();
    sbParams->show();
}

void TfrmSchoolParams::OpenGroup(int groupId)
{
    {
        const QSignalBlocker br(cbRooms);
        const QSignalBlocker bd(cbDates);
        cbDates->clear();
        cbRooms->clear();
        cbRooms->addItem(QStringLiteral("Новая информация"));
        cbRooms->setCurrentIndex(-1);
    }
    ClearParams();
    FGroupId = groupId;
    ReloadRooms();
}

void TfrmSchoolParams::ReloadRooms()
{
    ReadRooms();
    const QSignalBlocker br(cbRooms);
    const QSignalBlocker bd(cbDates);
    cbDates->clear();
    while (cbRooms->count() > 1)
        cbRooms->removeItem(1);
    for (const QString& room : m_rooms)
        cbRooms->addItem(room);
    cbRooms->setCurrentIndex(-1);
}

void TfrmSchoolParams::ReadRooms()
{
    m_rooms = dmData->ReadSchoolRooms(FGroupId);
}

void TfrmSchoolParams::ReadDates(const QString& room)
{
    const QSignalBlocker bd(cbDates);
    cbDates->clear();
    // The date travels with its item: the text is for the eye only.
    for (const QDate& d : dmData->ReadRoomDates(room))
        cbDates->addItem(HealthRules::DateText(d), d);
    cbDates->setCurrentIndex(-1);
}

void TfrmSchoolParams::cbRoomsChange(int index)
{
    {
        const QSignalBlocker bd(cbDates);
        cbDates->clear();
    }
    ClearParams();
    try {
        if (index > 0) {
            ReadDates(cbRooms->itemText(index));
            cbDates->setEnabled(true);
        } else if (index == 0) {
            cbDates->setEnabled(false);
            LoadParams();
        }
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

void TfrmSchoolParams::cbDatesChange(int)
{
    ClearParams();
    try {
        LoadParams();
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

void TfrmSchoolParams::LoadParams()
{
    sbParams->hide();
    m_rootId = 0;
    m_rootDate = QDate();
    int top = 1;
    bool isNew = cbRooms->currentIndex() == 0;
    qw::Query& qp = dmData->qryGetSchoolParamsByGroup;
    qw::Query& qv = dmData->qryGetSchoolParamValues;
    qw::Query& qe = dmData->qryGetEnumTypes;
    try {
        dmData->BeginRead();
        qp.close();
        qp.setParam(QStringLiteral("igroupid"), FGroupId);
        qp.open();
        qv.close();
        const QString room = cbRooms->currentText();
        const QDate date = cbDates->currentData().toDate();
        if (!isNew) {
            if (m_rooms.contains(room) && date.isValid()) {
                qv.setParam(QStringLiteral("iname"), room);
                qv.setParam(QStringLiteral("iresdate"), date);
            } else {
                isNew = true;
            }
        }
        if (isNew) {
            qv.setParam(QStringLiteral("iname"), QVariant());
            qv.setParam(QStringLiteral("iresdate"), QVariant());
        }
        qv.open();
        // The room record comes back as the value of the room parameter.
        if (!isNew && qv.locate(QStringLiteral("oparamid"), kRoomParamId)) {
            m_rootId = qv.asInteger(QStringLiteral("oid"));
            m_rootDate = qv.value(QStringLiteral("oresdate")).toDate();
        }

        for (qp.first(); !qp.eof(); qp.next()) {
            const int oid = qp.asInteger(QStringLiteral("oid"));
            const int kind = qp.asInteger(QStringLiteral("oparamtype"));
            const bool found = !isNew && qv.locate(QStringLiteral("oparamid"), oid);
            TSimpleParamHolder* panel = nullptr;
            if (kind == 0 || kind == 1) {
                const bool real = kind == 1;
                auto* h = ParamPanels::CreateValued(
                    sbParamsBox, real,
                    qp.value(real ? QStringLiteral("ominfloatvalue") : QStringLiteral("ominintvalue")),
                    qp.value(real ? QStringLiteral("omaxfloatvalue") : QStringLiteral("omaxintvalue")));
                h->SetValue(found ? qv.value(real ? QStringLiteral("ofloatvalue") : QStringLiteral("ointvalue")).toDouble()
                                  : h->EmptyValue());
                panel = h;
            } else if (kind == 2) {
                auto* h = new TEnumParamHolder(sbParamsBox);
                ParamPanels::LoadEnumItems(h, qe, oid);
                if (h->ComboBox->count() > 0)
                    h->SetItemIndex(found ? ParamPanels::FindEnumText(h, qv.asString(QStringLiteral("oenumname"))) : 0);
                panel = h;
            } else if (kind == 3) {
                auto* h = new TStrParamHolder(sbParamsBox);
                // What the column holds and no more: a longer text would be refused whole,
                // and the field says what it left out.
                qw::limitText(h->Edit, TdmData::SchoolTextLength);
                h->HintText->setText(QStringLiteral("Введите значение в поле ввода"));
                h->SetText(found ? qv.asString(QStringLiteral("ostrvalue")) : QString());
                panel = h;
            } else {
                // A kind the dialog cannot edit is left out.
                continue;
            }
            // A list without items gets no value and no mark.
            auto* list = qobject_cast<TEnumParamHolder*>(panel);
            if (!list || list->ComboBox->count() > 0) {
                if (found) {
                    ParamPanels::MarkStored(panel, qv.value(QStringLiteral("oresdate")).toDate());
                    panel->ValueId = qv.asInteger(QStringLiteral("oid"));
                } else {
                    ParamPanels::MarkEmpty(panel);
                }
            }
            panel->SetParamName(qp.asString(QStringLiteral("oname")));
            ParamPanels::AddPanel(sbParamsBox, panel);
            panel->Place(top);
            panel->ParamId = oid;
            panel->DatePicker->setVisible(oid == kRoomParamId);
            panel->DatePicker->SetChecked(oid != kRoomParamId);
            top += panel->height();
        }
        qp.close();
        qv.close();
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        ClearParams();
        throw;
    }
    sbParams->show();
}

bool TfrmSchoolParams::SaveParams()
{
    TSimpleParamHolder* roomPanel = nullptr;
    for (TSimpleParamHolder* h : Params()) {
        if (h->ParamId == kRoomParamId)
            roomPanel = h;
    }
    auto* roomEdit = qobject_cast<TStrParamHolder*>(roomPanel);
    const bool roomMarked = roomEdit && roomEdit->ChangedBox->isChecked() && roomEdit->DatePicker->Checked();
    const QString roomName = roomEdit ? roomEdit->Edit->text().trimmed() : QString();
    const bool stored = m_rootId > 0;
    // A new record is nothing without the room it belongs to and the day it was measured.
    if (!stored && (!roomMarked || roomName.isEmpty())) {
        qw::Messages::info(QStringLiteral("Для новой записи введите название кабинета и отметьте дату замеров. "
                                          "Параметры не записаны."));
        return false;
    }
    if (stored && roomMarked && roomName.isEmpty()) {
        qw::Messages::info(QStringLiteral("Название кабинета не может быть пустым. Параметры не записаны."));
        return false;
    }

    // One value of the save: written in place (id) or added to the record, only while the
    // row holds `compared`, what the questions were asked about.
    struct Write {
        TSimpleParamHolder* panel;
        int id;
        std::optional<QString> compared;
    };
    const auto key = [](const TSimpleParamHolder* h) { return QString::number(quintptr(h)); };
    ParamPanels::SaveAnswers answers;
    // The room the values belong to, as loaded (for the questions).
    const QString loadedRoom = roomEdit && stored ? roomEdit->StoredText : roomName;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 10) {
            qw::Messages::error(QStringLiteral("Параметры не записаны: они все время меняются на другом рабочем месте. "
                                               "Повторите запись."));
            return false;
        }
        // The record as stored now, and as it is to be stored.
        QString nameNow = roomName;
        QDate dateNow;
        QString newName = roomName;
        QDate newDate = roomMarked ? roomEdit->DatePicker->Date() : m_rootDate;
        QList<Write> writes;
        try {
            // What is stored now, read in a transaction of its own that ends before any
            // question: nothing is locked while the user thinks.
            dmData->BeginRead();
            if (stored) {
                const std::optional<std::pair<QString, QDate>> root = dmData->ReadSchoolRoot(m_rootId);
                // A record deleted on another workstation takes nothing more: neither new
                // values that would hang on it nor a new name.
                if (!root) {
                    dmData->FailRead();
                    qw::Messages::error(QStringLiteral("Запись кабинета \"%1\" от %2 удалена на другом рабочем месте. "
                                                       "Параметры не записаны; список кабинетов обновлен.")
                                            .arg(loadedRoom, HealthRules::DateText(m_rootDate)));
                    ReloadRooms();
                    return false;
                }
                nameNow = root->first;
                dateNow = root->second;
            }
            for (TSimpleParamHolder* h : Params()) {
                if (h == roomPanel || !h->ChangedBox->isChecked() || !h->DatePicker->Checked())
                    continue;
                // A list without a chosen item has no value to write.
                if (auto* list = qobject_cast<TEnumParamHolder*>(h); list && list->EnumIdAt(list->ComboBox->currentIndex()) < 0)
                    continue;
                if (!stored) {
                    writes.append({h, 0, std::nullopt});
                } else if (!h->IsNew && h->ValueId > 0) {
                    const std::optional<QString> now = dmData->ReadSchoolValueText(h->ValueId);
                    if (!now) {
                        dmData->FailRead();
                        qw::Messages::error(QStringLiteral("Значение параметра \"") + h->ParamName
                                            + QStringLiteral("\" удалено с другого рабочего места. Параметры не записаны."));
                        return false;
                    }
                    writes.append({h, h->ValueId, now});
                } else {
                    // Empty when loaded; another workstation may have given it meanwhile.
                    const auto now = dmData->ReadSchoolValueOf(m_rootId, h->ParamId);
                    writes.append({h, now ? now->first : 0, now ? std::optional<QString>(now->second) : std::nullopt});
                }
            }
            dmData->EndRead();
        } catch (const std::exception& e) {
            dmData->FailRead();
            qw::Messages::error(HealthRules::ErrorText(e));
            return false;
        }

        // The questions, with no transaction open. What this user left alone keeps what
        // another workstation stored meanwhile (a name, a date); what both changed is asked,
        // and "Нет" keeps the other's while the rest of the save goes on.
        if (stored) {
            const bool renamed = roomMarked && roomName != roomEdit->StoredText;
            newName = !renamed || nameNow == roomEdit->StoredText || nameNow == roomName
                    || answers.agree(QStringLiteral("name"), nameNow,
                                     ParamPanels::ReplaceQuestion(roomEdit->ParamName, roomEdit->StoredText, m_rootDate,
                                                                  nameNow, roomName))
                ? (renamed ? roomName : nameNow)
                : nameNow;
            const bool redated = roomMarked && newDate != m_rootDate;
            const QString dateNowText = HealthRules::DateText(dateNow);
            newDate = !redated || dateNow == m_rootDate || dateNow == newDate
                    || answers.agree(QStringLiteral("date"), dateNowText,
                                     ParamPanels::ReplaceQuestion(QStringLiteral("Дата замеров"), nameNow, m_rootDate, dateNowText,
                                                                  HealthRules::DateText(newDate)))
                ? (redated ? newDate : dateNow)
                : dateNow;
        }
        // One record per room and date: a new or moved record meeting another one would
        // merge the two unseen.
        if ((!stored || newName != nameNow || newDate != dateNow)) {
            bool taken = false;
            try {
                dmData->Read([&] { taken = dmData->SchoolRoomExists(newName, newDate, stored ? m_rootId : 0); });
            } catch (const std::exception& e) {
                qw::Messages::error(HealthRules::ErrorText(e));
                return false;
            }
            if (taken) {
                qw::Messages::info(QStringLiteral("Запись кабинета \"%1\" от %2 уже есть: выберите ее в списке "
                                                  "кабинетов и дат. Параметры не записаны.")
                                       .arg(newName, HealthRules::DateText(newDate)));
                return false;
            }
        }
        QList<Write> agreed;
        for (const Write& w : writes) {
            TSimpleParamHolder* h = w.panel;
            const QString typed = ParamPanels::ValueText(h);
            if (w.compared && *w.compared == typed)
                continue;  // the same value is stored already: nothing to write
            // A value changed or given on another workstation meanwhile is replaced only
            // when the user says so, having seen both values.
            const bool loadedHere = w.id > 0 && w.id == h->ValueId && !h->IsNew && *w.compared == h->StoredText;
            if (w.compared && !loadedHere
                && !answers.agree(key(h), w.compared,
                                  ParamPanels::ReplaceQuestion(h->ParamName, nameNow, newDate, *w.compared, typed)))
                continue;
            agreed.append(w);
        }

        // One short write transaction, each row written only while it holds what was
        // compared; a lock of another workstation is waited for a few seconds at most.
        bool changedMeanwhile = false;
        int rootId = m_rootId;
        try {
            dmData->BeginRead();
            auto newId = [] {
                qw::SqlCommand& gen = dmData->sqlNewSchoolValueId;
                gen.execQuery();
                const int id = gen.field(0).asInteger();
                gen.close();
                return id;
            };
            if (!stored) {
                rootId = newId();
                qw::SqlCommand& ins = dmData->sqlAppendSchoolParam;
                ins.clearParams();
                ins.setParam(QStringLiteral("id"), rootId);
                ins.setParam(QStringLiteral("paramid"), kRoomParamId);
                ins.setParam(QStringLiteral("strvalue"), newName);
                ins.setParam(QStringLiteral("resdate"), newDate);
                ins.execQuery();
            } else {
                changedMeanwhile = dmData->ReadSchoolRoot(rootId, true) != std::make_optional(std::make_pair(nameNow, dateNow));
                if (!changedMeanwhile && (newName != nameNow || newDate != dateNow)) {
                    qw::SqlCommand& upd = dmData->sqlUpdateSchoolParam;
                    upd.clearParams();
                    upd.setParam(QStringLiteral("id"), rootId);
                    upd.setParam(QStringLiteral("strvalue"), newName);
                    upd.setParam(QStringLiteral("resdate"), newDate);
                    upd.execQuery();
                    qw::SqlCommand& move = dmData->sqlMoveSchoolRoot;
                    move.setParam(QStringLiteral("rootid"), rootId);
                    move.setParam(QStringLiteral("resdate"), newDate);
                    move.execQuery();
                }
            }
            for (const Write& w : agreed) {
                if (changedMeanwhile)
                    break;
                TSimpleParamHolder* h = w.panel;
                if (stored) {
                    const std::optional<QString> now = w.id > 0 ? dmData->ReadSchoolValueText(w.id, true)
                        : dmData->ReadSchoolValueOf(rootId, h->ParamId).has_value() ? std::optional<QString>(QString())
                                                                                   : std::nullopt;
                    if (now != w.compared) {
                        changedMeanwhile = true;
                        break;
                    }
                }
                qw::SqlCommand& cmd = w.id > 0 ? dmData->sqlUpdateSchoolParam : dmData->sqlAppendSchoolParam;
                cmd.clearParams();
                ParamPanels::BindValue(cmd, h);
                cmd.setParam(QStringLiteral("resdate"), newDate);
                if (w.id > 0) {
                    cmd.setParam(QStringLiteral("id"), w.id);
                } else {
                    cmd.setParam(QStringLiteral("id"), newId());
                    cmd.setParam(QStringLiteral("paramid"), h->ParamId);
                    cmd.setParam(QStringLiteral("rootid"), rootId);
                }
                cmd.execQuery();
            }
            dmData->EndSave(!changedMeanwhile);
        } catch (const std::exception& e) {
            // Nothing of this save stays behind.
            dmData->FailRead();
            // Another workstation gave the same value to the record meanwhile: read and ask.
            const auto* db = dynamic_cast<const qw::DbError*>(&e);
            if (db && db->message().contains(QStringLiteral("UQ_VG_SCHOOLVALUES_PARAM")))
                continue;
            qw::Messages::error(HealthRules::ErrorText(e));
            return false;
        }
        if (changedMeanwhile)
            continue;
        try {
            Reselect(newName, newDate);
        } catch (const std::exception& e) {
            qw::Application::showException(e);
        }
        return true;
    }
}

void TfrmSchoolParams::Reselect(const QString& room, const QDate& date)
{
    OpenGroup(FGroupId);
    const int roomIndex = cbRooms->findText(room, Qt::MatchExactly);
    if (roomIndex <= 0)
        return;
    {
        const QSignalBlocker br(cbRooms);
        cbRooms->setCurrentIndex(roomIndex);
    }
    ReadDates(room);
    cbDates->setEnabled(true);
    const int dateIndex = cbDates->findData(date);
    if (dateIndex < 0)
        return;
    {
        const QSignalBlocker bd(cbDates);
        cbDates->setCurrentIndex(dateIndex);
    }
    LoadParams();
}
