/* A password still stored as typed is replaced by its hash when its user logs in, under
   the working user of the program. */
GRANT UPDATE (PWDLINE) ON USERS TO USER ESUBJECTTEACHER;
