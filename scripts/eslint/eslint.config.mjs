// What scripts/lint holds the project's JavaScript to: ESLint's recommended
// rules and a few of the house's, with the globals each file really has (the
// page's modules run in a browser beside uPlot's script, the Firefox test and
// the build's npm helper in Node, the page's own tests in Node on its modules).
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
    languageOptions: {sourceType: "module", globals: {...globals.browser, uPlot: "readonly"}},
  },
  {
    files: ["log_view/tests/firefox/**/*.js"],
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
  {
    files: ["log_view/tests/web/**/*.mjs"],
    languageOptions: {sourceType: "module", globals: globals.node},
  },
];
