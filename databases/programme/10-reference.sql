-- The one programme every statement of the program names, and the two reports from the
-- model that blocks can offer for insertion.
INSERT INTO TSZ_PROGRAMS (ID, NAME) VALUES (1, 'Основная образовательная программа начального общего образования');
INSERT INTO TSZ_KRVREPORTS (ID, NAME, STRNUM) VALUES (1, 'Описание предметов и тематических планов', 'M9');
INSERT INTO TSZ_KRVREPORTS (ID, NAME, STRNUM) VALUES (2, 'Описание вида универсальных учебных действий', 'M10');
