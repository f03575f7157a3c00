/* Demo programme document of a primary school: chapters, paragraphs and blocks with
   invariant and variant texts and recommendations (RTF), three blocks with report
   templates that run against the demo model database, and the reports blocks offer
   for insertion. */

INSERT INTO TSZ_REPFORMS (ID, NAME, REPFORM) VALUES (1, 'Учебные предметы и их разделы', '<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="Учебные предметы">
 <query name="qrySubjects">
  <sql>select ID, NUM, NAME from KRV3_EDUTREE where ITEMTYPE = 1 and METAPROGRAMID = 1 order by NUM</sql>
 </query>
 <query name="qrySections">
  <sql>select NUM, NAME from KRV3_EDUTREE where PARENTID = :id and ITEMTYPE = 3 order by NUM</sql>
  <param name="id" master="qrySubjects" field="ID"/>
 </query>
 <page name="Page1" width="210" height="297" margins="15 10 10 10" font-family="Times New Roman" font-size="12">
  <band type="report-title" name="ReportTitle1" height="12">
   <text name="memTitle" x="0" y="0" width="185" height="9" font-family="Times New Roman" font-size="14" font-style="bold" align="center">Учебные предметы и их разделы</text>
  </band>
  <band type="master-data" name="mdSubjects" height="7" dataset="qrySubjects" stretch="1">
   <text name="memSubject" x="0" y="1" width="185" height="6" font-family="Times New Roman" font-size="12" font-style="bold" grow="1">[qrySubjects."NUM"]. [qrySubjects."NAME"]</text>
  </band>
  <band type="detail-data" name="ddSections" height="5" dataset="qrySections" stretch="1">
   <text name="memSection" x="8" y="0" width="177" height="5" grow="1">[qrySubjects."NUM"].[qrySections."NUM"]. [qrySections."NAME"]</text>
  </band>
 </page>
</report>
');
INSERT INTO TSZ_REPFORMS (ID, NAME, REPFORM) VALUES (2, 'Универсальные учебные действия', '<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="Виды УУД">
 <query name="qryTypes">
  <sql>select ID, NUM, NAME from KRV3_VEATYPES order by NUM</sql>
 </query>
 <query name="qryVea">
  <sql>select NUM, NAME from KRV3_VEA where VEATYPEID = :id order by NUM</sql>
  <param name="id" master="qryTypes" field="ID"/>
 </query>
 <page name="Page1" width="210" height="297" margins="15 10 10 10" font-family="Times New Roman" font-size="12">
  <band type="report-title" name="ReportTitle1" height="12">
   <text name="memTitle" x="0" y="0" width="185" height="9" font-family="Times New Roman" font-size="14" font-style="bold" align="center">Универсальные учебные действия</text>
  </band>
  <band type="master-data" name="mdTypes" height="8" dataset="qryTypes" stretch="1" print-if-detail-empty="1">
   <text name="memType" x="0" y="1" width="185" height="6" font-family="Times New Roman" font-size="12" font-style="bold italic" grow="1">[qryTypes."NUM"]. [qryTypes."NAME"]</text>
  </band>
  <band type="detail-data" name="ddVea" height="5" dataset="qryVea" stretch="1">
   <text name="memVea" x="8" y="0" width="177" height="5" grow="1">[qryVea."NUM"]) [qryVea."NAME"]</text>
  </band>
 </page>
</report>
');
INSERT INTO TSZ_REPFORMS (ID, NAME, REPFORM) VALUES (3, 'Образовательные системы школы', '<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="Образовательные системы">
 <query name="qrySystems">
  <sql>select * from KRV3_GETMETAPROGRAMS</sql>
 </query>
 <page name="Page1" width="210" height="297" margins="15 10 10 10" font-family="Times New Roman" font-size="12">
  <band type="report-title" name="ReportTitle1" height="12">
   <text name="memTitle" x="0" y="0" width="185" height="9" font-family="Times New Roman" font-size="14" font-style="bold" align="center">Образовательные системы школы</text>
  </band>
  <band type="column-header" name="ColumnHeader1" height="7">
   <text name="capName" x="0" y="0" width="110" height="7" frame="all" font-family="Times New Roman" font-size="12" font-style="bold" align="center">Система</text>
   <text name="capLevel" x="110" y="0" width="75" height="7" frame="all" font-family="Times New Roman" font-size="12" font-style="bold" align="center">Уровень образования</text>
  </band>
  <band type="master-data" name="mdSystems" height="7" dataset="qrySystems" stretch="1">
   <text name="memName" x="0" y="0" width="110" height="7" frame="all" grow="1" stretch-to-band="1">[qrySystems."NAME"]</text>
   <text name="memLevel" x="110" y="0" width="75" height="7" frame="all" grow="1" stretch-to-band="1">[qrySystems."EDULEVELNAME"]</text>
  </band>
 </page>
</report>
');

INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (1, 1, 0, 'Общие положения');
INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (2, 1, 1, 'Целевой раздел');
INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (3, 1, 2, 'Содержательный раздел');
INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (4, 1, 3, 'Организационный раздел');

INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (11, 1, 1, 'Назначение программы');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (21, 2, 1, 'Пояснительная записка');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (22, 2, 2, 'Планируемые результаты освоения обучающимися основной образовательной программы');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (23, 2, 3, 'Система оценки достижения планируемых результатов');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (31, 3, 1, 'Программа формирования универсальных учебных действий');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (32, 3, 2, 'Программы отдельных учебных предметов');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (33, 3, 3, 'Программа духовно-нравственного развития и воспитания');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (41, 4, 1, 'Учебный план');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (42, 4, 2, 'План внеурочной деятельности');
INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (43, 4, 3, 'Система условий реализации программы');

INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (101, 11, 1, 1, 'Нормативная основа',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Основная образовательная программа начального общего образования разработана в соответствии с требованиями федерального государственного образовательного стандарта начального общего образования к структуре основной образовательной программы.\par \pard\qj\fi567 Программа определяет содержание и организацию образовательного процесса на ступени начального общего образования.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Программа разработана педагогическим коллективом школы с участием Управляющего совета и рассмотрена на заседании педагогического совета.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Перечислите документы, на которые опирается программа школы, и укажите, кем и когда она принята.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (201, 21, 1, 1, 'Цели и задачи реализации программы',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qc\b\cf2 Цели реализации программы\cf1\b0\par \pard\qj\fi567 Целью реализации основной образовательной программы начального общего образования является обеспечение планируемых результатов по достижению выпускником начальной общеобразовательной школы целевых установок, знаний, умений, навыков и компетенций.\par \pard\fi-284\li568 \''95\tab становление основ гражданской идентичности и мировоззрения обучающихся;\par \pard\fi-284\li568 \''95\tab формирование основ умения учиться и способности к организации своей деятельности;\par \pard\fi-284\li568 \''95\tab духовно-нравственное развитие и воспитание обучающихся.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Школа ставит перед собой задачу создать условия для развития индивидуальных способностей каждого ребёнка, в том числе через систему внеурочной деятельности и дополнительного образования.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Сформулируйте задачи школы так, чтобы они вытекали из целей программы и особенностей контингента обучающихся.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (202, 21, 1, 2, 'Принципы и подходы к формированию программы',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 В основе реализации основной образовательной программы лежит системно-деятельностный подход, который предполагает воспитание и развитие качеств личности, отвечающих требованиям информационного общества.\par \pard\qj\fi567 Программа учитывает возрастные и психологические особенности младших школьников.\par }',
  NULL,
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Опишите, как принципы программы проявляются в организации уроков и внеурочной деятельности школы.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (203, 21, 1, 3, 'Образовательные системы школы',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Образовательный процесс в начальной школе строится на основе образовательных систем, перечень которых ведётся в модели содержания образования школы.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Перечень образовательных систем школы приведён в отчёте, подготовленном по модели содержания образования.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Подготовьте отчёт на странице «Отчет из КОРВЕЛ» и сверьте перечень систем с учебным планом.\par }',
  3);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (221, 22, 1, 1, 'Общие положения',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Планируемые результаты освоения основной образовательной программы обеспечивают связь между требованиями стандарта, образовательным процессом и системой оценки результатов освоения программы.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Планируемые результаты уточнены с учётом особенностей учебно-методических комплектов, используемых в школе.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Укажите, какие планируемые результаты уточнены школой и почему.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (222, 22, 1, 2, 'Планируемые результаты по учебным предметам',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Планируемые результаты освоения учебных программ приводятся в блоках «Выпускник научится» и «Выпускник получит возможность научиться» к каждому разделу учебной программы.\par }',
  NULL,
  NULL,
  1);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (231, 23, 1, 1, 'Особенности системы оценки',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Система оценки достижения планируемых результатов освоения основной образовательной программы предполагает комплексный подход к оценке результатов образования: предметных, метапредметных и личностных.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 В школе используется накопительная система оценки — портфель достижений обучающегося.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Опишите процедуры и инструменты оценки, принятые в школе, и порядок ведения портфеля достижений.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (311, 31, 1, 1, 'Ценностные ориентиры начального общего образования',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Программа формирования универсальных учебных действий конкретизирует требования стандарта к личностным и метапредметным результатам освоения основной образовательной программы.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Особое внимание школа уделяет формированию у младших школьников умения учиться.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Дополните блок описанием ценностных ориентиров, значимых для школьного сообщества.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (312, 31, 1, 2, 'Характеристика универсальных учебных действий',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 В составе основных видов универсальных учебных действий выделяются четыре блока: личностный, регулятивный, познавательный и коммуникативный.\par }',
  NULL,
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Вставьте описание вида универсальных учебных действий из модели кнопкой «Вставить данные».\par }',
  2);
INSERT INTO TSZ_BLOCKREPORTS (BLOCKID, REPORTID, POS) VALUES (312, 2, 0);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (321, 32, 1, 1, 'Общие положения',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Программы отдельных учебных предметов обеспечивают достижение планируемых результатов освоения основной образовательной программы начального общего образования.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Рабочие программы учебных предметов составлены учителями школы на основе примерных программ.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Перечислите учебно-методические комплекты, по которым работает школа.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (322, 32, 1, 2, 'Содержание учебных предметов',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Содержание учебных предметов приводится по данным модели содержания образования: разделы предметов и тематические планы по классам.\par }',
  NULL,
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Вставьте описание предметов и их тематических планов из модели кнопкой «Вставить данные».\par }',
  1);
INSERT INTO TSZ_BLOCKREPORTS (BLOCKID, REPORTID, POS) VALUES (322, 1, 0);
INSERT INTO TSZ_BLOCKREPORTS (BLOCKID, REPORTID, POS) VALUES (322, 2, 1);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (331, 33, 1, 1, 'Цель и задачи духовно-нравственного развития',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Целью духовно-нравственного развития и воспитания обучающихся на ступени начального общего образования является социально-педагогическая поддержка становления и развития высоконравственного, творческого, компетентного гражданина России.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Школа реализует программу совместно с семьями обучающихся и учреждениями культуры района.\par }',
  NULL,
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (411, 41, 1, 1, 'Пояснительная записка к учебному плану',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Учебный план начального общего образования обеспечивает введение в действие и реализацию требований стандарта, определяет общий объём нагрузки и максимальный объём аудиторной нагрузки обучающихся.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Часть учебного плана, формируемая участниками образовательного процесса, использована для увеличения часов русского языка.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Согласуйте пояснительную записку с учебным планом, утверждённым в модели.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (421, 42, 1, 1, 'Направления внеурочной деятельности',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Внеурочная деятельность организуется по направлениям развития личности: спортивно-оздоровительное, духовно-нравственное, социальное, общеинтеллектуальное, общекультурное.\par }',
  NULL,
  NULL,
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (431, 43, 1, 1, 'Кадровые условия',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Школа укомплектована кадрами, имеющими необходимую квалификацию для решения задач, определённых основной образовательной программой.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 В начальной школе работают восемь учителей, из них пять имеют высшую квалификационную категорию.\par }',
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red31\green73\blue125;}\f0\fs24 \pard\qj\fi567 Приведите сведения о кадрах в виде таблицы.\par }',
  NULL);
INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT, COMMENTS, KRVREPID) VALUES (432, 43, 1, 2, 'Материально-технические условия',
  NULL,
  NULL,
  NULL,
  NULL);
