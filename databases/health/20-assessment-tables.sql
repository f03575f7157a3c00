-- Assessments: level scales, norms and thresholds are rows of these tables, so the
-- procedures that score a pupil hold no figure of their own.

-- Named levels of each scale. SCALE: PHYSDEV physical development (0 disharmonious,
-- 1 low ... 5 high), PWC work capacity, VO2 oxygen uptake, MOBILITY and STRENGTH of the
-- nervous processes, CONSTIT constitution types.
CREATE TABLE VG_LEVELSCALES (
  SCALE VARCHAR(10) NOT NULL,
  CODE  SMALLINT NOT NULL,
  NAME  VARCHAR(50) NOT NULL,
  CONSTRAINT PK_VG_LEVELSCALES PRIMARY KEY (SCALE, CODE)
);

-- Growth references: mean and standard deviation of a parameter (by its NUM) for a sex
-- and an age in full years. Ages outside the table take the nearest age.
CREATE TABLE VG_GROWTHREFS (
  NUM     INTEGER NOT NULL,
  SEX     SMALLINT NOT NULL,
  AGE     SMALLINT NOT NULL,
  MEANVAL DOUBLE PRECISION NOT NULL,
  SDVAL   DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_VG_GROWTHREFS PRIMARY KEY (NUM, SEX, AGE),
  CONSTRAINT CK_VG_GROWTHREFS_SEX CHECK (SEX IN (1, 2)),
  CONSTRAINT CK_VG_GROWTHREFS_SD CHECK (SDVAL > 0)
);

-- Profile points by the deviation from the mean in standard deviations: a deviation
-- within [LOSIGMA, HISIGMA) gives the point; a missing bound is open.
CREATE TABLE VG_PROFILEBANDS (
  POINT   SMALLINT NOT NULL,
  LOSIGMA DOUBLE PRECISION,
  HISIGMA DOUBLE PRECISION,
  CONSTRAINT PK_VG_PROFILEBANDS PRIMARY KEY (POINT)
);

-- Constitution types by the Pignet index (length - (mass + chest)): [LOVAL, HIVAL).
CREATE TABLE VG_CONSTITUTIONBANDS (
  CODE  SMALLINT NOT NULL,
  LOVAL DOUBLE PRECISION,
  HIVAL DOUBLE PRECISION,
  NAME  VARCHAR(50) NOT NULL,
  CONSTRAINT PK_VG_CONSTITUTIONBANDS PRIMARY KEY (CODE)
);

-- The motor tests of physical readiness with their quality group (28 coordination,
-- 29 general endurance, 30 flexibility, 31 strength, 32 speed, 33 speed-strength) and
-- whether a larger result is better (distances, counts) or worse (times).
CREATE TABLE VG_READYTESTS (
  PARAMID      INTEGER NOT NULL,
  QGROUP       SMALLINT NOT NULL,
  HIGHERBETTER SMALLINT NOT NULL,
  CONSTRAINT PK_VG_READYTESTS PRIMARY KEY (PARAMID),
  CONSTRAINT FK_VG_READYTESTS_PARAM FOREIGN KEY (PARAMID) REFERENCES VG_PARAMS (ID),
  CONSTRAINT CK_VG_READYTESTS_GROUP CHECK (QGROUP BETWEEN 28 AND 33),
  CONSTRAINT CK_VG_READYTESTS_DIR CHECK (HIGHERBETTER IN (0, 1))
);

-- Standards of a readiness test for a sex and an age: the lower bounds of levels 2 to 5
-- (for a test where less is better, the upper bounds). A bound belongs to the better level.
CREATE TABLE VG_READYNORMS (
  PARAMID INTEGER NOT NULL,
  SEX     SMALLINT NOT NULL,
  AGE     SMALLINT NOT NULL,
  B2      DOUBLE PRECISION NOT NULL,
  B3      DOUBLE PRECISION NOT NULL,
  B4      DOUBLE PRECISION NOT NULL,
  B5      DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_VG_READYNORMS PRIMARY KEY (PARAMID, SEX, AGE),
  CONSTRAINT FK_VG_READYNORMS_TEST FOREIGN KEY (PARAMID) REFERENCES VG_READYTESTS (PARAMID)
);

-- Norms per kilogram of body mass of the work capacity (KIND 'PWC', PWC170 in kgm/min/kg)
-- and of the maximal oxygen uptake (KIND 'VO2', ml/min/kg): lower bounds of levels 2 to 5.
CREATE TABLE VG_WORKNORMS (
  KIND VARCHAR(10) NOT NULL,
  SEX  SMALLINT NOT NULL,
  AGE  SMALLINT NOT NULL,
  B2   DOUBLE PRECISION NOT NULL,
  B3   DOUBLE PRECISION NOT NULL,
  B4   DOUBLE PRECISION NOT NULL,
  B5   DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_VG_WORKNORMS PRIMARY KEY (KIND, SEX, AGE)
);

-- Norms of the nervous processes from the tapping test: KIND 'MOBILITY' scores the taps
-- of 30 seconds, 'STRENGTH' the change of the tempo after the first interval, in per cent.
-- Below B2 level 1, below B4 level 3, otherwise level 5.
CREATE TABLE VG_NERVENORMS (
  KIND VARCHAR(10) NOT NULL,
  SEX  SMALLINT NOT NULL,
  AGE  SMALLINT NOT NULL,
  B2   DOUBLE PRECISION NOT NULL,
  B4   DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_VG_NERVENORMS PRIMARY KEY (KIND, SEX, AGE)
);

-- The level a finding of a list parameter (posture, feet) is coloured by on the card.
CREATE TABLE VG_ENUMLEVELS (
  ENUMID INTEGER NOT NULL,
  LEVEL  SMALLINT NOT NULL,
  CONSTRAINT PK_VG_ENUMLEVELS PRIMARY KEY (ENUMID),
  CONSTRAINT FK_VG_ENUMLEVELS_ENUM FOREIGN KEY (ENUMID) REFERENCES VG_ENUMVALUES (ID)
);

-- The card's two word scales: a value falls into the band whose bounds hold it; LOINCL
-- and HIINCL say whether a bound itself belongs to the band; a missing bound is open.
-- SCALE: READY the average readiness level, ADAPT the adaptation potential.
CREATE TABLE VG_CARDBANDS (
  SCALE  VARCHAR(10) NOT NULL,
  POS    SMALLINT NOT NULL,
  LOVAL  DOUBLE PRECISION,
  LOINCL SMALLINT DEFAULT 1 NOT NULL,
  HIVAL  DOUBLE PRECISION,
  HIINCL SMALLINT DEFAULT 0 NOT NULL,
  NAME   VARCHAR(50) NOT NULL,
  LEVEL  SMALLINT NOT NULL,
  CONSTRAINT PK_VG_CARDBANDS PRIMARY KEY (SCALE, POS)
);

GRANT SELECT ON VG_LEVELSCALES TO VITAROLE;
GRANT SELECT ON VG_GROWTHREFS TO VITAROLE;
GRANT SELECT ON VG_PROFILEBANDS TO VITAROLE;
GRANT SELECT ON VG_CONSTITUTIONBANDS TO VITAROLE;
GRANT SELECT ON VG_READYTESTS TO VITAROLE;
GRANT SELECT ON VG_READYNORMS TO VITAROLE;
GRANT SELECT ON VG_WORKNORMS TO VITAROLE;
GRANT SELECT ON VG_NERVENORMS TO VITAROLE;
GRANT SELECT ON VG_ENUMLEVELS TO VITAROLE;
GRANT SELECT ON VG_CARDBANDS TO VITAROLE;
