/* Links of the school's Русский язык to the exemplary programme: the full copy linked every
   unit to the one it was copied from. Here the section "Развитие речи" is left unlinked,
   and one unit of "Морфология" is linked to a second exemplary unit, so the links window
   shows linked and unlinked units on both sides. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE SBJ INTEGER;
DECLARE DE INTEGER;
BEGIN
  SELECT ID FROM KRV3_EDUTREE WHERE METAPROGRAMID = 2 AND PARENTID IS NULL AND NAME = 'Русский язык' INTO :SBJ;
  DELETE FROM KRV3_MP_DELINKS k
    WHERE k.DEID IN (SELECT d.ID FROM KRV3_DE d JOIN KRV3_EDUTREE t ON t.ID = d.TREEID
                     WHERE t.ROOTID = :SBJ AND t.NAME = 'Развитие речи');
  SELECT k.DEID FROM KRV3_MP_DELINKS k WHERE k.BASEDEID = 2010
    AND EXISTS (SELECT 1 FROM KRV3_DE d JOIN KRV3_EDUTREE t ON t.ID = d.TREEID
                WHERE d.ID = k.DEID AND t.ROOTID = :SBJ) INTO :DE;
  INSERT INTO KRV3_MP_DELINKS (DEID, BASEDEID) VALUES (:DE, 2009);
END^
SET TERM ; ^
COMMIT;
