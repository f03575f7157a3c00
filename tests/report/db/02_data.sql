INSERT INTO RT_THEMES VALUES (1, 1, 'Натуральные числа', 12.5, 'Сложение и вычитание.');
INSERT INTO RT_THEMES VALUES (2, 2, 'Дроби', 8, NULL);
INSERT INTO RT_THEMES VALUES (3, 3, 'Уравнения', 0, 'Уравнения с одним неизвестным.');
INSERT INTO RT_THEMEITEMS VALUES (1, 1, 1, 'Контрольная работа № 1');
INSERT INTO RT_THEMEITEMS VALUES (2, 1, 2, 'Практическая работа «Счёт»');
INSERT INTO RT_THEMEITEMS VALUES (3, 3, 1, 'Лабораторная работа');
