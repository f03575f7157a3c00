/* Curricula of the school's system for the first stage: the approved plan of the demo gets
   its week counts and its bands, and two more plans (a project and an archived one) take the
   same subjects and hours. 33 study weeks in I, 34 in II-IV; a five-day week. The part
   formed by the participants is one school hour a week in II-IV. Only the approved plan
   includes extracurricular activities. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE APPROVED INTEGER;
DECLARE PLN INTEGER;
DECLARE STATUS INTEGER;
DECLARE P INTEGER;
DECLARE BAND INTEGER;
BEGIN
  SELECT ID FROM KRV3_PLANS
    WHERE METAPROGRAMID = 2 AND NAME = 'Учебный план начального общего образования на 2023/2024 учебный год'
    INTO :APPROVED;
  STATUS = 1;
  WHILE (STATUS <= 3) DO
  BEGIN
    IF (STATUS = 2) THEN
      PLN = APPROVED;
    ELSE
    BEGIN
      PLN = GEN_ID(GEN_KRV_PLANS_ID, 1);
      /* IIF of two literals is as long as the longer one: the shorter name comes back
         padded, so it is trimmed before it is stored. */
      EXECUTE PROCEDURE KRV3_SETPLANPROPERTIES(:PLN,
        TRIM(IIF(STATUS = 1, 'Учебный план начального общего образования на 2024/2025 учебный год (проект)',
                             'Учебный план начального общего образования на 2022/2023 учебный год')),
        1, :STATUS, NULL, 'Общеобразовательная школа с углублённым изучением математики', 1, 5,
        IIF(STATUS = 1, 2024, 2022), NULL, 2);
      INSERT INTO KRV3_PLANITEMS (ID, PLANID, SUBJECTID)
        SELECT GEN_ID(GEN_KRV3_ITEM_ID, 1), :PLN, SUBJECTID FROM KRV3_PLANITEMS WHERE PLANID = :APPROVED;
      INSERT INTO KRV3_PLANHOURS (PLANITEMID, PARALLELNUM, HF, HR, HS)
        SELECT n.ID, h.PARALLELNUM, h.HF, h.HR, h.HS
        FROM KRV3_PLANHOURS h JOIN KRV3_PLANITEMS o ON o.ID = h.PLANITEMID
        JOIN KRV3_PLANITEMS n ON n.SUBJECTID = o.SUBJECTID AND n.PLANID = :PLN
        WHERE o.PLANID = :APPROVED;
    END
    P = 1;
    WHILE (P <= 4) DO
    BEGIN
      EXECUTE PROCEDURE KRV_SETWEEKSCOUNTINYEAR(:PLN, :P, IIF(P = 1, 33, 34));
      EXECUTE PROCEDURE KRV3_SETWEEKCOUNT(:PLN, :P, 5);
      P = P + 1;
    END
    EXECUTE PROCEDURE KRV3_SETDEFPLANTABLE(:PLN, 2);
    SELECT ID FROM KRV3_PLANBANDS WHERE PLANID = :PLN AND BANDTYPE = 2 INTO :BAND;
    P = 2;
    WHILE (P <= 4) DO
    BEGIN
      EXECUTE PROCEDURE KRV_SETPLANBANDHOURS(:BAND, :PLN, :P, 0, 0, 34);
      P = P + 1;
    END
    STATUS = STATUS + 1;
  END
END^
SET TERM ; ^
COMMIT;
