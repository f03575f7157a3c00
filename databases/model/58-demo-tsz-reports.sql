/* School-level units beside the federal ones of a section of the first subject. */
EXECUTE PROCEDURE KRV_IU_DE_ITEMS(NULL, 'Словарь родного края: названия улиц и рек', 90, NULL, 3, 1, 1101, NULL, NULL);
EXECUTE PROCEDURE KRV_IU_DE_ITEMS(NULL, 'Звуки в говоре местных жителей', 91, NULL, 3, 1, 1101, NULL, NULL);

/* An explanatory note and two more themes for the reading plan: themes in parallels 1, 1, 2. */
UPDATE KRV_THEMEPLANS SET PLANNOTE =
  '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0 Times New Roman;}}\f0\fs24 \b \''cf\''ee\''ff\''f1\''ed\''e8\''f2\''e5\''eb\''fc\''ed\''e0\''ff \''e7\''e0\''ef\''e8\''f1\''ea\''e0\b0 : \''ea\''f3\''f0\''f1 \''e8\''e7\''f3\''f7\''e0\''e5\''f2\''f1\''ff \''e4\''e2\''e0 \''e3\''ee\''e4\''e0.\par}'
  WHERE NAME = 'Литературное чтение, 1-4 классы';
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE TP INTEGER;
BEGIN
  SELECT ID FROM KRV_THEMEPLANS WHERE NAME = 'Литературное чтение, 1-4 классы' INTO :TP;
  EXECUTE PROCEDURE KRV3_THEMES_IU(GEN_ID(GEN_KRV_THEMES_ID, 1), 'Книги о детях', 2, 10, 1, :TP, NULL);
  EXECUTE PROCEDURE KRV3_THEMES_IU(GEN_ID(GEN_KRV_THEMES_ID, 1), 'Сказки народов мира', 1, 12.5, 2, :TP, NULL);
END^
SET TERM ; ^
