-- Room conditions: the parameters the room passport reads besides those of the first
-- measurements, and the sanitary norms each measured value is checked against.
INSERT INTO VG_SCHOOLPARAMS VALUES (9, 20, 'Специализация кабинета', NULL, 3, NULL, NULL, NULL, NULL, 1);
INSERT INTO VG_SCHOOLPARAMS VALUES (10, 20, 'Естественная освещенность доски (КЕО)', '%', 1, NULL, NULL, 0, 20, 6);
INSERT INTO VG_SCHOOLPARAMS VALUES (11, 20, 'Коэффициент распределения света при естественном освещении', NULL, 1, NULL, NULL, 0, 1, 7);
INSERT INTO VG_SCHOOLPARAMS VALUES (12, 20, 'Коэффициент распределения света при искусственном освещении', NULL, 1, NULL, NULL, 0, 1, 7);
COMMIT;

-- A value complies when it lies within [MINVALUE, MAXVALUE], the bounds included; a null
-- bound leaves that side open. For a list parameter the bounds apply to the item's value.
CREATE TABLE VG_ENVNORMS (
  PARAMID  INTEGER NOT NULL,
  MINVALUE DOUBLE PRECISION,
  MAXVALUE DOUBLE PRECISION,
  CONSTRAINT PK_VG_ENVNORMS PRIMARY KEY (PARAMID),
  CONSTRAINT FK_VG_ENVNORMS_PARAM FOREIGN KEY (PARAMID) REFERENCES VG_SCHOOLPARAMS (ID),
  CONSTRAINT CK_VG_ENVNORMS_BOUNDS CHECK (MINVALUE IS NULL OR MAXVALUE IS NULL OR MINVALUE <= MAXVALUE)
);

INSERT INTO VG_ENVNORMS VALUES (2, 18, 24);      -- air temperature, °C
INSERT INTO VG_ENVNORMS VALUES (3, 40, 60);      -- relative humidity, %
INSERT INTO VG_ENVNORMS VALUES (4, 1.5, NULL);   -- daylight factor at the desks, %
INSERT INTO VG_ENVNORMS VALUES (5, 300, NULL);   -- artificial light at the desks, lx
INSERT INTO VG_ENVNORMS VALUES (6, 500, NULL);   -- artificial light on the board, lx
INSERT INTO VG_ENVNORMS VALUES (7, 1, 1);        -- furniture: "Соответствует" only
INSERT INTO VG_ENVNORMS VALUES (10, 1.5, NULL);  -- daylight factor on the board, %
INSERT INTO VG_ENVNORMS VALUES (11, 0.3, NULL);  -- light distribution, daylight
INSERT INTO VG_ENVNORMS VALUES (12, 0.4, NULL);  -- light distribution, artificial light

GRANT SELECT ON VG_ENVNORMS TO VITAROLE;
