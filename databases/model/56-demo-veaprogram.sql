/* More thematic plans of the school (system 2), so that the programme for forming
   universal learning actions has plans that work on different actions in different
   grades: units lead to actions through their planned results and targets. */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE BAND INTEGER;
DECLARE TP INTEGER;
DECLARE TH INTEGER;
BEGIN
  /* Mathematics, grades 3 and 4: problems on motion (-> problem solving) in two themes
     of grade 2, written calculation (-> control and correction) in grade 3. */
  SELECT b.ID FROM KRV3_TPBANDS b JOIN KRV3_EDUTREE s ON s.ID = b.SUBJECTID
    WHERE s.METAPROGRAMID = 2 AND s.NAME = 'Математика' INTO :BAND;
  TP = GEN_ID(GEN_KRV_THEMEPLANS_ID, 1);
  EXECUTE PROCEDURE KRV_IU_THEMEPLANS(:TP, 'Математика, 2-3 классы (задачи)', :BAND, NULL, 'Соколова Ирина Владимировна',
    2024, NULL, 'первая', 'Моро М. И., Бантова М. А. Математика. Рабочие программы. 1-4 классы', NULL, 'УМК «Школа России»');
  TH = GEN_ID(GEN_KRV_THEMES_ID, 1);
  EXECUTE PROCEDURE KRV3_THEMES_IU(:TH, 'Задачи на движение', 1, 10, 2, :TP, NULL);
  EXECUTE PROCEDURE KRV_IU_THEMEITEMS(:TH, 1, 10088, NULL, NULL, NULL, 1, GEN_ID(GEN_KRV_THEMESITEMS_ID, 1), NULL);
  TH = GEN_ID(GEN_KRV_THEMES_ID, 1);
  EXECUTE PROCEDURE KRV3_THEMES_IU(:TH, 'Задачи на куплю-продажу', 2, 8, 2, :TP, NULL);
  EXECUTE PROCEDURE KRV_IU_THEMEITEMS(:TH, 1, 10088, NULL, NULL, NULL, 1, GEN_ID(GEN_KRV_THEMESITEMS_ID, 1), NULL);
  TH = GEN_ID(GEN_KRV_THEMES_ID, 1);
  EXECUTE PROCEDURE KRV3_THEMES_IU(:TH, 'Письменные вычисления', 3, 20, 3, :TP, NULL);
  EXECUTE PROCEDURE KRV_IU_THEMEITEMS(:TH, 1, 10085, NULL, NULL, NULL, 1, GEN_ID(GEN_KRV_THEMESITEMS_ID, 1), NULL);

  /* Literary reading: reading aloud in grade 1, silent reading in grade 4 (both -> expressing
     one's thoughts). */
  SELECT b.ID FROM KRV3_TPBANDS b JOIN KRV3_EDUTREE s ON s.ID = b.SUBJECTID
    WHERE s.METAPROGRAMID = 2 AND s.NAME = 'Литературное чтение' INTO :BAND;
  TP = GEN_ID(GEN_KRV_THEMEPLANS_ID, 1);
  EXECUTE PROCEDURE KRV_IU_THEMEPLANS(:TP, 'Литературное чтение, 1-4 классы', :BAND, NULL, 'Морозова Анна Сергеевна',
    2024, NULL, 'высшая', 'Климанова Л. Ф. Литературное чтение. Рабочие программы. 1-4 классы', NULL, 'УМК «Школа России»');
  TH = GEN_ID(GEN_KRV_THEMES_ID, 1);
  EXECUTE PROCEDURE KRV3_THEMES_IU(:TH, 'Учимся читать вслух', 1, 30, 1, :TP, NULL);
  EXECUTE PROCEDURE KRV_IU_THEMEITEMS(:TH, 1, 10069, NULL, NULL, NULL, 1, GEN_ID(GEN_KRV_THEMESITEMS_ID, 1), NULL);
  TH = GEN_ID(GEN_KRV_THEMES_ID, 1);
  EXECUTE PROCEDURE KRV3_THEMES_IU(:TH, 'Читаем про себя', 2, 24, 4, :TP, NULL);
  EXECUTE PROCEDURE KRV_IU_THEMEITEMS(:TH, 1, 10070, NULL, NULL, NULL, 1, GEN_ID(GEN_KRV_THEMESITEMS_ID, 1), NULL);
END^
SET TERM ; ^
