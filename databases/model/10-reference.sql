/* Reference data every model database carries: stages, levels, parallels, types and
   groups, the exemplary educational system (id 1) and the views of the main window. */

INSERT INTO KRV_EDUSTAGES (ID, NAME, SHORTNAME) VALUES (1, 'Начальное общее образование', 'НОО');
INSERT INTO KRV_EDUSTAGES (ID, NAME, SHORTNAME) VALUES (2, 'Основное общее образование', 'ООО');
INSERT INTO KRV_EDUSTAGES (ID, NAME, SHORTNAME) VALUES (3, 'Среднее общее образование', 'СОО');

INSERT INTO KRV_EDULEVELS (ID, NAME) VALUES (1, 'Федеральный');
INSERT INTO KRV_EDULEVELS (ID, NAME) VALUES (2, 'Региональный');
INSERT INTO KRV_EDULEVELS (ID, NAME) VALUES (3, 'Школьный');

INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (1, 0, 'Без привязки к классу', NULL);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (2, 1, '1 класс', 1);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (3, 2, '2 класс', 1);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (4, 3, '3 класс', 1);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (5, 4, '4 класс', 1);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (6, 5, '5 класс', 2);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (7, 6, '6 класс', 2);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (8, 7, '7 класс', 2);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (9, 8, '8 класс', 2);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (10, 9, '9 класс', 2);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (11, 10, '10 класс', 3);
INSERT INTO KRV_PARALLELS (ID, NUM, NAME, EDUSTAGEID) VALUES (12, 11, '11 класс', 3);

/* Region 1 stands for subjects outside every subject region: curricula and their subject
   pickers list the real regions only (from id 2), and it comes last where every region is
   offered, so a new subject is not put outside the curricula by default. */
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (1, 99, 'Вне предметных областей');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (2, 1, 'Филология');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (3, 2, 'Математика и информатика');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (4, 3, 'Обществознание и естествознание (окружающий мир)');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (5, 4, 'Основы религиозных культур и светской этики');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (6, 5, 'Искусство');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (7, 6, 'Технология');
INSERT INTO KRV3_SUBJECTREGIONS (ID, NUM, NAME) VALUES (8, 7, 'Физическая культура');

INSERT INTO KRV3_DETYPES (ID, NAME) VALUES (1, 'Дидактическая единица');
INSERT INTO KRV3_DETYPES (ID, NAME) VALUES (2, 'Практическое умение');
INSERT INTO KRV3_DETYPES (ID, NAME) VALUES (3, 'Опыт творческой деятельности');

INSERT INTO KRV3_REQGROUPS (REQTAG, NAME) VALUES (1, 'Выпускник научится');
INSERT INTO KRV3_REQGROUPS (REQTAG, NAME) VALUES (2, 'Выпускник получит возможность научиться');

INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (1, 1, 'Знание');
INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (2, 2, 'Понимание');
INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (3, 3, 'Применение');
INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (4, 4, 'Анализ');
INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (5, 5, 'Синтез');
INSERT INTO KRV_BLUMM (ID, NUM, NAME) VALUES (6, 6, 'Оценка');

INSERT INTO KRV3_VEATYPES (ID, NUM, NAME) VALUES (1, 1, 'Личностные универсальные учебные действия');
INSERT INTO KRV3_VEATYPES (ID, NUM, NAME) VALUES (2, 2, 'Регулятивные универсальные учебные действия');
INSERT INTO KRV3_VEATYPES (ID, NUM, NAME) VALUES (3, 3, 'Познавательные универсальные учебные действия');
INSERT INTO KRV3_VEATYPES (ID, NUM, NAME) VALUES (4, 4, 'Коммуникативные универсальные учебные действия');

/* the low byte of the id is the requirement tag of the type's targets */
INSERT INTO KRV3_VTGTYPES (ID, NUM, NAME) VALUES (1, 1, 'У выпускника будут сформированы');
INSERT INTO KRV3_VTGTYPES (ID, NUM, NAME) VALUES (2, 2, 'Выпускник получит возможность для формирования');

INSERT INTO KRV3_STUDYRESTYPES (ID, NUM, NAME, EDUSTAGEID) VALUES (1, 1, 'Личностные результаты', 1);
INSERT INTO KRV3_STUDYRESTYPES (ID, NUM, NAME, EDUSTAGEID) VALUES (2, 2, 'Метапредметные результаты', 1);
INSERT INTO KRV3_STUDYRESTYPES (ID, NUM, NAME, EDUSTAGEID) VALUES (3, 3, 'Предметные результаты', 1);

INSERT INTO KRV3_STUDYRESPROCS (ID, NAME) VALUES (1, 'Персонифицированная');
INSERT INTO KRV3_STUDYRESPROCS (ID, NAME) VALUES (2, 'Неперсонифицированная');
INSERT INTO KRV3_STUDYRESPROCS (ID, NAME) VALUES (3, 'Накопительная (портфолио)');

INSERT INTO KRV3_SPHERES (ID, NUM, NAME) VALUES (1, 1, 'Человек и общество');
INSERT INTO KRV3_SPHERES (ID, NUM, NAME) VALUES (2, 2, 'Человек и природа');
INSERT INTO KRV3_SPHERES (ID, NUM, NAME) VALUES (3, 3, 'Человек и культура');
INSERT INTO KRV3_SPHERES (ID, NUM, NAME) VALUES (4, 4, 'Человек и познание');
INSERT INTO KRV3_SPHERES (ID, NUM, NAME) VALUES (5, 5, 'Человек и его здоровье');

INSERT INTO KRV_PLANSTATUSES (ID, NAME) VALUES (1, 'Проект');
INSERT INTO KRV_PLANSTATUSES (ID, NAME) VALUES (2, 'Утвержден');
INSERT INTO KRV_PLANSTATUSES (ID, NAME) VALUES (3, 'Архивный');

INSERT INTO KRV3_PLANTYPES (ID, NAME) VALUES (1, 'Учебный план');

/* The exemplary programme: the base every system of the school is built from. */
INSERT INTO KRV3_METAPROGRAMS (ID, NAME, EDULEVELID, EDUSTAGEID, INFO, ISREADONLY)
  VALUES (1, 'Примерная основная образовательная программа начального общего образования', 1, 1,
          'Примерная программа, одобренная федеральным учебно-методическим объединением по общему образованию. Основа образовательных систем школы; изменять и удалять её нельзя.', 1);
ALTER SEQUENCE GEN_KRV3_METAPROGRAMS_ID RESTART WITH 1;

/* Views of the main window and their docked windows (window types: 1 fundamental core,
   2 learning actions, 3 results of mastering, 4 subjects, 5 targets of learning actions,
   6 planned results, 7 intersubject programmes). */
INSERT INTO KRV3_WNDVIEWS (ID, NUM, NAME) VALUES (1, 1, 'Предметное содержание');
INSERT INTO KRV3_WNDVIEWS (ID, NUM, NAME) VALUES (2, 2, 'Универсальные учебные действия');
INSERT INTO KRV3_WNDVIEWS (ID, NUM, NAME) VALUES (3, 3, 'Межпредметные программы');

INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (1, 1, 1, 4, 'Предметы', NULL, 0, 0);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (2, 1, 2, 6, 'Планируемые результаты', 1, 4, 1);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (3, 1, 3, 1, 'Фундаментальное ядро содержания', 1, 2, 2);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (4, 2, 1, 2, 'Универсальные учебные действия', NULL, 0, 0);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (5, 2, 2, 5, 'Цели формирования УУД', 4, 4, 1);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (6, 2, 3, 3, 'Результаты освоения образовательной программы', 4, 2, 2);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (7, 3, 1, 7, 'Межпредметные программы', NULL, 0, 0);
INSERT INTO KRV3_VIEWWINDOWS (ID, VIEWID, POSNUM, WNDTYPE, NAME, DOCKWNDID, DOCKEDGE, DOCKPOSNUM)
  VALUES (8, 3, 2, 6, 'Планируемые результаты', 7, 4, 1);
