// What scripts/lint holds the project's JavaScript to: ESLint's recommended
// rules and a few of the house's, with the globals each file really has (the
// page runs in a browser beside uPlot's script, the Firefox test and the
// build's npm helper in Node).
import js from "@eslint/js";
import globals from "globals";

export default [
  js.configs.recommended,
  {
    rules: {
      // `== null` is the one loose comparison: it means null or undefined.
      "eqeqeq": ["error", "always", {null: "ignore"}],
      "no-var": "error",
      "prefer-const": "error",
    },
  },
  {
    files: ["log_view/web/**/*.js"],
    languageOptions: {sourceType: "script", globals: {...globals.browser, uPlot: "readonly"}},
  },
  {
    files: ["log_view/tests/firefox/**/*.js", "log_view/tests/web/**/*.js"],
    languageOptions: {
      sourceType: "commonjs",
      // Node's, and the page's for the functions the test hands to
      // page.evaluate(), which run there.
      globals: {...globals.node, ...globals.browser},
    },
  },
  {
    files: ["log_view/cmake/**/*.js"],
    languageOptions: {sourceType: "commonjs", globals: globals.node},
  },
];
