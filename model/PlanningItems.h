#pragma once

// Records of the planning editors that the model data module reads and writes.

#include <QString>
#include <QVariantMap>
#include <cstdint>

// One educational system.
struct T3MetaProgramItem {
    int ID = 0;
    QString Name;
    QString Info;
    int EduLevelID = 0;
    QString EduLevelName;
    int EduStageID = 0;
    QString EduStageName;
    bool IsReadOnly = false;
    int BaseID = -1;
};

// An extracurricular direction (kind 32) or activity (kind 33).
struct T3ExtraStudy {
    int ID = 0;
    int ExtraStudyType = 0;
    QString Name;
    int Num = 0;
    std::uint8_t Kind = 0;
    int UseCount = 0;
};

// One curriculum plan.
struct TPlanItemRecType {
    int ID = 0;
    int StatusID = 0;
    int ProfileID = -1;
    int EduStageID = 0;
    int MetaprogramID = 0;
    int PlanType = 0;
    int WeekCount = 0;
    QString Name;
    QString StatusName;
    QString ProfileName;
    QString Specs;
    QString PlanTypeName;
    QString WeekCountName;
    int ApplyYear = 0;
    QString Info;
    bool Modified = false;
    bool IsNew = false;
    bool ReadOnly = false;
};

// One thematic plan.
struct T3ThemePlan {
    int ID = -1;
    int MetaprogramID = 0;
    int PlanBandID = 0;
    int SubjectID = 0;
    int EduStageID = 0;
    QString Name;
    int IsNew = 0;
    QString TeacherName;
    QString TeacherCategory;
    QString StudyProgram;
    QString ProgramEditor;
    QString SubjectSystem;
    QString PlanNote;
    int ApplyYear = 0;
    QString SubjectName;
    // The provision the plan names; 0 for none. No list offers it here: a plan keeps it.
    int EduStaffNameID = 0;
    // The stored properties as read or last written (TdmKrv3::ThemePlanRead); empty when
    // not known.
    QVariantMap Read;
};

// A didactic unit inside a thematic plan.
struct TItemRecType {
    int DEID = 0;
    int EduLevelID = 0;
    QString Name;
    QString EduLevelName;
    QString DETypeName;
    QString ParallelName;
    double TimeCost = 0;
    QString FolderPath;
};

// A node of the thematic-plan editor's content tree.
struct TThemePlanItem {
    int ID = 0;
    int ItemID = -1;
    int Num = 0;
    int OwnerID = 0;
    int ParallelNum = 0;
    double Hours = 0;
    double ThemeHours = 0;
    double WeekHours = 0;
    QString Name;
    std::uint8_t Kind = 0;
    bool Changed = false;
    TItemRecType DE;
    std::uint8_t Extra = 0;
    QString Text;
    // The stored columns as this workstation read or last wrote them (TdmKrv3::ThemeValues,
    // ThemeItemValues); empty while the theme or item is not stored.
    QVariantMap Read;
};
