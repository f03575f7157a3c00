-- Reference data: periods, parameter groups, parameters with their bounds, list items.

INSERT INTO VG_PERIODS (ID, NAME, FIRSTMONTH, LASTMONTH) VALUES (1, 'Весна', 1, 7);
INSERT INTO VG_PERIODS (ID, NAME, FIRSTMONTH, LASTMONTH) VALUES (2, 'Осень', 8, 12);

INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (1, 'Антропометрия', 1);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (2, 'Функциональные показатели', 2);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (3, 'Сердечно-сосудистая система', 3);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (4, 'Осмотр: осанка, стопы, группа здоровья', 4);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (5, 'Зрение и слух', 5);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (6, 'Физическая подготовленность', 6);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (7, 'Умственная работоспособность', 7);
INSERT INTO VG_PARAMGROUPS (ID, NAME, POS) VALUES (20, 'Условия образовательной среды', 20);

-- Pupils' parameters: ID, group, NUM, name, unit, type, integer bounds, real bounds, position.
INSERT INTO VG_PARAMS VALUES (101, 1, 1, 'Длина тела', 'см', 1, NULL, NULL, 80, 210, 1);
INSERT INTO VG_PARAMS VALUES (102, 1, 2, 'Масса тела', 'кг', 1, NULL, NULL, 10, 150, 2);
INSERT INTO VG_PARAMS VALUES (103, 1, 3, 'Окружность грудной клетки', 'см', 1, NULL, NULL, 40, 130, 3);
INSERT INTO VG_PARAMS VALUES (120, 2, 20, 'Жизненная емкость легких (ЖЕЛ)', 'л', 1, NULL, NULL, 0.3, 8, 1);
INSERT INTO VG_PARAMS VALUES (121, 2, 21, 'Динамометрия правой кисти', 'кг', 1, NULL, NULL, 0, 90, 2);
INSERT INTO VG_PARAMS VALUES (122, 2, 22, 'Динамометрия левой кисти', 'кг', 1, NULL, NULL, 0, 90, 3);
INSERT INTO VG_PARAMS VALUES (123, 2, 23, 'Становая сила', 'кг', 0, 0, 300, NULL, NULL, 4);
INSERT INTO VG_PARAMS VALUES (125, 3, 25, 'Артериальное давление систолическое (АДС)', 'мм рт. ст.', 0, 60, 200, NULL, NULL, 1);
INSERT INTO VG_PARAMS VALUES (126, 3, 26, 'Артериальное давление диастолическое (АДД)', 'мм рт. ст.', 0, 30, 130, NULL, NULL, 2);
INSERT INTO VG_PARAMS VALUES (127, 3, 27, 'Частота сердечных сокращений (ЧСС)', 'уд/мин', 0, 40, 220, NULL, NULL, 3);
INSERT INTO VG_PARAMS VALUES (130, 4, 30, 'Осанка', NULL, 2, NULL, NULL, NULL, NULL, 1);
INSERT INTO VG_PARAMS VALUES (131, 4, 31, 'Стопы', NULL, 2, NULL, NULL, NULL, NULL, 2);
INSERT INTO VG_PARAMS VALUES (132, 4, 32, 'Группа здоровья', NULL, 2, NULL, NULL, NULL, NULL, 3);
INSERT INTO VG_PARAMS VALUES (133, 4, 33, 'Физкультурная группа', NULL, 2, NULL, NULL, NULL, NULL, 4);
INSERT INTO VG_PARAMS VALUES (140, 5, 40, 'Острота зрения правого глаза', NULL, 1, NULL, NULL, 0, 2, 1);
INSERT INTO VG_PARAMS VALUES (141, 5, 41, 'Острота зрения левого глаза', NULL, 1, NULL, NULL, 0, 2, 2);
INSERT INTO VG_PARAMS VALUES (142, 5, 42, 'Слух', NULL, 2, NULL, NULL, NULL, NULL, 3);
INSERT INTO VG_PARAMS VALUES (150, 6, 50, 'Бег 30 м', 'с', 1, NULL, NULL, 3.5, 15, 1);
INSERT INTO VG_PARAMS VALUES (151, 6, 51, 'Прыжок в длину с места', 'см', 0, 30, 320, NULL, NULL, 2);
INSERT INTO VG_PARAMS VALUES (152, 6, 52, 'Челночный бег 3х10 м', 'с', 1, NULL, NULL, 5, 20, 3);
-- Upper bounds well above any school record, so a digit typed twice is refused.
INSERT INTO VG_PARAMS VALUES (153, 6, 53, 'Наклон вперед из положения сидя', 'см', 0, -30, 50, NULL, NULL, 4);
INSERT INTO VG_PARAMS VALUES (154, 6, 54, 'Подтягивание (мальчики), сгибание рук в висе лежа (девочки)', 'раз', 0, 0, 100, NULL, NULL, 5);
INSERT INTO VG_PARAMS VALUES (160, 7, 60, 'Корректурная проба: просмотрено знаков', NULL, 0, 0, 3000, NULL, NULL, 1);
INSERT INTO VG_PARAMS VALUES (161, 7, 61, 'Корректурная проба: допущено ошибок', NULL, 0, 0, 500, NULL, NULL, 2);
INSERT INTO VG_PARAMS VALUES (162, 7, 62, 'Время выполнения пробы', 'с', 0, 30, 600, NULL, NULL, 3);

-- List items: ID, pupil parameter, school parameter, value, text.
INSERT INTO VG_ENUMVALUES VALUES (1, 130, NULL, 1, 'Нормальная');
INSERT INTO VG_ENUMVALUES VALUES (2, 130, NULL, 2, 'Сутулая');
INSERT INTO VG_ENUMVALUES VALUES (3, 130, NULL, 3, 'Кифотическая');
INSERT INTO VG_ENUMVALUES VALUES (4, 130, NULL, 4, 'Лордотическая');
INSERT INTO VG_ENUMVALUES VALUES (5, 130, NULL, 5, 'Плоская спина');
INSERT INTO VG_ENUMVALUES VALUES (6, 130, NULL, 6, 'Сколиотическая');
INSERT INTO VG_ENUMVALUES VALUES (7, 131, NULL, 1, 'Нормальная стопа');
INSERT INTO VG_ENUMVALUES VALUES (8, 131, NULL, 2, 'Уплощенная стопа');
INSERT INTO VG_ENUMVALUES VALUES (9, 131, NULL, 3, 'Плоская стопа');
INSERT INTO VG_ENUMVALUES VALUES (10, 132, NULL, 1, 'I');
INSERT INTO VG_ENUMVALUES VALUES (11, 132, NULL, 2, 'II');
INSERT INTO VG_ENUMVALUES VALUES (12, 132, NULL, 3, 'III');
INSERT INTO VG_ENUMVALUES VALUES (13, 132, NULL, 4, 'IV');
INSERT INTO VG_ENUMVALUES VALUES (14, 132, NULL, 5, 'V');
INSERT INTO VG_ENUMVALUES VALUES (15, 133, NULL, 1, 'Основная');
INSERT INTO VG_ENUMVALUES VALUES (16, 133, NULL, 2, 'Подготовительная');
INSERT INTO VG_ENUMVALUES VALUES (17, 133, NULL, 3, 'Специальная');
INSERT INTO VG_ENUMVALUES VALUES (18, 142, NULL, 1, 'Норма');
INSERT INTO VG_ENUMVALUES VALUES (19, 142, NULL, 2, 'Снижен');

-- School parameters of the rooms (group 20). Parameter 1 is the room record itself.
INSERT INTO VG_SCHOOLPARAMS VALUES (1, 20, 'Кабинет', NULL, 3, NULL, NULL, NULL, NULL, 1);
INSERT INTO VG_SCHOOLPARAMS VALUES (2, 20, 'Температура воздуха', '°C', 1, NULL, NULL, 5, 40, 2);
INSERT INTO VG_SCHOOLPARAMS VALUES (3, 20, 'Относительная влажность воздуха', '%', 0, 0, 100, NULL, NULL, 3);
INSERT INTO VG_SCHOOLPARAMS VALUES (4, 20, 'Естественная освещенность (КЕО)', '%', 1, NULL, NULL, 0, 20, 4);
INSERT INTO VG_SCHOOLPARAMS VALUES (5, 20, 'Искусственная освещенность рабочих мест', 'лк', 0, 0, 2000, NULL, NULL, 5);
INSERT INTO VG_SCHOOLPARAMS VALUES (6, 20, 'Искусственная освещенность доски', 'лк', 0, 0, 2000, NULL, NULL, 6);
INSERT INTO VG_SCHOOLPARAMS VALUES (7, 20, 'Расстановка мебели', NULL, 2, NULL, NULL, NULL, NULL, 7);
INSERT INTO VG_SCHOOLPARAMS VALUES (8, 20, 'Площадь на одного учащегося', 'кв. м', 1, NULL, NULL, 0, 10, 8);
INSERT INTO VG_ENUMVALUES VALUES (40, NULL, 7, 1, 'Соответствует');
INSERT INTO VG_ENUMVALUES VALUES (41, NULL, 7, 2, 'Не соответствует');

SET GENERATOR GEN_VG_ENUMVALUES TO 100;
