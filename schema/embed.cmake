# Writes OUT: a C++ function NAME() returning the SQL file IN as a QString.
file(READ ${IN} sql)
file(WRITE ${OUT} "#include \"schema/tambraschema.h\"\n\nQString ${NAME}() {\n    return QString::fromUtf8(R\"borvane_sql(${sql})borvane_sql\");\n}\n")
